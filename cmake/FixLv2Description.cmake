# Mends what JUCE 7.0.5 writes about the plug-in as a whole into the generated LV2 description:
# - dsp.ttl gives the plug-in only the class lv2:Plugin: it is filed as an lv2:DelayPlugin too;
# - dsp.ttl names the maintainer's mail as "foaf:mbox <>", which hosts read as the address of the
#   description file itself: with no address configured, the line goes;
# - manifest.ttl lists a preset for each program, here one whose name is empty: such presets go.
#
# Usage: cmake -DBUNDLE=<bundle folder> -P FixLv2Description.cmake

include("${CMAKE_CURRENT_LIST_DIR}/Lv2TtlBlocks.cmake")

foreach(name dsp manifest)
    if(NOT EXISTS "${BUNDLE}/${name}.ttl")
        message(FATAL_ERROR "No LV2 description at '${BUNDLE}/${name}.ttl'")
    endif()
endforeach()

file(READ "${BUNDLE}/dsp.ttl" dsp)
string(REPLACE "\ta lv2:Plugin ;\n" "\ta lv2:Plugin , lv2:DelayPlugin ;\n" dsp "${dsp}")
string(REPLACE "\t\tfoaf:mbox <> ;\n" "" dsp "${dsp}")
file(WRITE "${BUNDLE}/dsp.ttl" "${dsp}")

function(drop_unnamed_preset blockVariable)
    if(${blockVariable} MATCHES "a pset:Preset" AND ${blockVariable} MATCHES "rdfs:label \"\"")
        set(${blockVariable} "" PARENT_SCOPE)
    endif()
endfunction()

lv2_rewrite_ttl_blocks("${BUNDLE}/manifest.ttl" drop_unnamed_preset)
