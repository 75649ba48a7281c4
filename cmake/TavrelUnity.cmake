# Unity builds: JUCE's headers are most of what every source file of this project costs to compile,
# so files are compiled in batches that parse them once. TAVREL_UNITY_BUILD=OFF compiles every file
# on its own (each must then still compile alone).
option(TAVREL_UNITY_BUILD "Compile the program's and the tests' sources in batches" ON)

# One batch per folder of the given sources.
function(tavrel_unity_by_folder target)
    if(NOT TAVREL_UNITY_BUILD)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    foreach(source IN LISTS ARGN)
        get_filename_component(folder "${source}" DIRECTORY)
        file(RELATIVE_PATH group "${CMAKE_SOURCE_DIR}" "${folder}")
        string(MAKE_C_IDENTIFIER "${group}" group)
        set_source_files_properties("${source}" PROPERTIES UNITY_GROUP "${group}")
    endforeach()
endfunction()

# All sources of the target in one batch. GCC takes a batched file for a header and warns of every
# test fixture that lives in its anonymous namespace; in a batch that warning means nothing.
function(tavrel_unity_whole target)
    if(TAVREL_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
endfunction()
