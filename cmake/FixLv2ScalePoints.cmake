# JUCE 7.0.5 describes a discrete LV2 parameter with labelled values taken from the normalised
# range (0, 0.2, ... 1) while its minimum and maximum, and the values hosts send, are plain
# (0 ... 5). For every whole-number parameter that starts at 0, this rewrites the k-th labelled
# value to k, so hosts offer and send the right steps.
#
# Usage: cmake -DTTL_FILE=<bundle>/dsp.ttl -P FixLv2ScalePoints.cmake

if(NOT EXISTS "${TTL_FILE}")
    message(FATAL_ERROR "No LV2 description at '${TTL_FILE}'")
endif()

file(READ "${TTL_FILE}" remaining)
set(result "")

while(NOT remaining STREQUAL "")
    string(FIND "${remaining}" "\n\n" blockEnd)

    if(blockEnd EQUAL -1)
        set(block "${remaining}")
        set(remaining "")
    else()
        math(EXPR blockEnd "${blockEnd} + 2")
        string(SUBSTRING "${remaining}" 0 ${blockEnd} block)
        string(SUBSTRING "${remaining}" ${blockEnd} -1 remaining)
    endif()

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

            set(block "${patched}${rest}")
        endif()
    endif()

    string(APPEND result "${block}")
endwhile()

file(WRITE "${TTL_FILE}" "${result}")
