# Mends what JUCE 7.0.5 writes about the plug-in as a whole into the generated LV2 description:
# - dsp.ttl gives the plug-in only the class lv2:Plugin: it is filed as an lv2:DelayPlugin too;
# - dsp.ttl names the maintainer's mail as "foaf:mbox <>", which hosts read as the address of the
#   description file itself: with no address configured, the line goes;
# - manifest.ttl lists a preset for each program, here one whose name is empty: such presets go.
#
# Usage: cmake -DBUNDLE=<bundle folder> -P FixLv2Description.cmake

foreach(name dsp manifest)
    if(NOT EXISTS "${BUNDLE}/${name}.ttl")
        message(FATAL_ERROR "No LV2 description at '${BUNDLE}/${name}.ttl'")
    endif()
endforeach()

file(READ "${BUNDLE}/dsp.ttl" dsp)
string(REPLACE "\ta lv2:Plugin ;\n" "\ta lv2:Plugin , lv2:DelayPlugin ;\n" dsp "${dsp}")
string(REPLACE "\t\tfoaf:mbox <> ;\n" "" dsp "${dsp}")
file(WRITE "${BUNDLE}/dsp.ttl" "${dsp}")

# manifest.ttl: blocks separated by blank lines; a preset block with an empty label is dropped.
file(READ "${BUNDLE}/manifest.ttl" remaining)
set(manifest "")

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

    if(NOT (block MATCHES "a pset:Preset" AND block MATCHES "rdfs:label \"\""))
        string(APPEND manifest "${block}")
    endif()
endwhile()

file(WRITE "${BUNDLE}/manifest.ttl" "${manifest}")
