# Rewrites a generated LV2 Turtle file block by block: JUCE writes one statement a block, blocks
# separated by blank lines. For each block (its text with the trailing blank line), calls the
# named function with the name of a variable holding it; the function sets that variable in its
# parent scope to the new text, or to "" to drop the block.
#
# Usage: include(Lv2TtlBlocks.cmake) then lv2_rewrite_ttl_blocks(<file> <function>)

function(lv2_rewrite_ttl_blocks file blockFunction)
    file(READ "${file}" remaining)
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

        cmake_language(CALL ${blockFunction} block)
        string(APPEND result "${block}")
    endwhile()

    file(WRITE "${file}" "${result}")
endfunction()
