# JUCE 7.0.5 describes a discrete LV2 parameter with labelled values taken from the normalised
# range (0, 0.2, ... 1) while its minimum and maximum, and the values hosts send, are plain
# (0 ... 5). For every whole-number parameter that starts at 0, this rewrites the k-th labelled
# value to k, so hosts offer and send the right steps.
#
# Usage: cmake -DTTL_FILE=<bundle>/dsp.ttl -P FixLv2ScalePoints.cmake

include("${CMAKE_CURRENT_LIST_DIR}/Lv2TtlBlocks.cmake")

if(NOT EXISTS "${TTL_FILE}")
    message(FATAL_ERROR "No LV2 description at '${TTL_FILE}'")
endif()

function(number_scale_points blockVariable)
    set(block "${${blockVariable}}")

    if(block MATCHES "lv2:enumeration"
       AND block MATCHES "lv2:minimum 0[ \t]"
       AND block MATCHES "lv2:maximum ([0-9]+)[ \t]")
        set(maximum ${CMAKE_MATCH_1})
        string(REGEX MATCHALL "rdf:value [^ ;\t\n]+" values "${block}")
        list(LENGTH values count)
        math(EXPR expectedCount "${maximum} + 1")

        if(count EQUAL expectedCount)
            set(patched "")
            set(rest "${block}")
            set(step 0)

            while(step LESS count)
                string(FIND "${rest}" "rdf:value " at)
                string(SUBSTRING "${rest}" 0 ${at} before)
                string(SUBSTRING "${rest}" ${at} -1 rest)
                string(REGEX REPLACE "^rdf:value [^ ;\t\n]+" "" rest "${rest}")
                string(APPEND patched "${before}rdf:value ${step}")
                math(EXPR step "${step} + 1")
            endwhile()

            set(${blockVariable} "${patched}${rest}" PARENT_SCOPE)
        endif()
    endif()
endfunction()

lv2_rewrite_ttl_blocks("${TTL_FILE}" number_scale_points)
