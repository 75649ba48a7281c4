# The program's code: one static library (the plug-in's shared code) that the plug-in formats,
# the tests, the benchmarks and the command-line tools all link, so JUCE is compiled once.

if(TAVREL_BUILD_FORMATS AND NOT TAVREL_SANITIZE AND NOT TAVREL_THREAD_SANITIZE)
    set(TAVREL_FORMATS VST3 LV2 Standalone)
else()
    # The shared code needs at least one format; the VST3 wrapper is the lightest to build.
    set(TAVREL_FORMATS VST3)
endif()

set(TAVREL_LV2_URI "https://${TAVREL_WEB_HOST}/plugins/tavrel_free")

juce_add_plugin(Tavrel_free
    PRODUCT_NAME "Tavrel_free"
    VERSION 1.1.2
    COMPANY_NAME "VEK-Plugins"
    COMPANY_WEBSITE "https://${TAVREL_WEB_HOST}"
    PLUGIN_MANUFACTURER_CODE Vekp
    PLUGIN_CODE Tvrf
    FORMATS ${TAVREL_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx Delay
    LV2URI "${TAVREL_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

# Clang leaves the sanitizer runtimes to the program that loads a plug-in, so the sanitizer
# build's plug-in cannot have every symbol defined when it is linked.
if(TAVREL_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    get_target_property(vst3LinkOptions Tavrel_free_VST3 LINK_OPTIONS)
    list(REMOVE_ITEM vst3LinkOptions "-Wl,--no-undefined")
    set_target_properties(Tavrel_free_VST3 PROPERTIES LINK_OPTIONS "${vst3LinkOptions}")
endif()

# Mend the labelled values of whole-number parameters, the plug-in's class, its maintainer and
# its presets in the generated LV2 description.
if(TARGET Tavrel_free_LV2)
    set(lv2_bundle "$<GENEX_EVAL:$<TARGET_PROPERTY:Tavrel_free_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
    add_custom_command(TARGET Tavrel_free_LV2 POST_BUILD
        COMMAND "${CMAKE_COMMAND}" "-DTTL_FILE=${lv2_bundle}/dsp.ttl" -P "${CMAKE_SOURCE_DIR}/cmake/FixLv2ScalePoints.cmake"
        COMMAND "${CMAKE_COMMAND}" "-DBUNDLE=${lv2_bundle}" -P "${CMAKE_SOURCE_DIR}/cmake/FixLv2Description.cmake"
        VERBATIM)
endif()

file(GLOB_RECURSE TAVREL_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/engine/*.cpp"
    "${CMAKE_SOURCE_DIR}/plugin/*.cpp"
    "${CMAKE_SOURCE_DIR}/gui/*.cpp")

# The program's own sources compile apart from JUCE's module sources, with the shared code's flags
# and stricter warnings; each folder compiles as one unit, which parses JUCE's headers once per
# folder instead of once per file.
add_library(tavrel_code OBJECT ${TAVREL_SOURCES})
target_include_directories(tavrel_code PRIVATE $<TARGET_PROPERTY:Tavrel_free,INCLUDE_DIRECTORIES>)
target_compile_definitions(tavrel_code PRIVATE $<TARGET_PROPERTY:Tavrel_free,COMPILE_DEFINITIONS>)
target_compile_options(tavrel_code PRIVATE $<TARGET_PROPERTY:Tavrel_free,COMPILE_OPTIONS>
    -Wall -Wextra -Wshadow -Wsign-compare -Woverloaded-virtual -Wreorder)
target_link_libraries(tavrel_code PRIVATE juce::juce_recommended_config_flags)
set_target_properties(tavrel_code PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
tavrel_unity_by_folder(tavrel_code ${TAVREL_SOURCES})
target_sources(Tavrel_free PRIVATE $<TARGET_OBJECTS:tavrel_code>)

target_include_directories(Tavrel_free PUBLIC "${CMAKE_SOURCE_DIR}")

target_compile_definitions(Tavrel_free
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_MODAL_LOOPS_PERMITTED=0
        "JucePlugin_LV2URI=\"${TAVREL_LV2_URI}\""
        "TAVREL_WEB_HOST=\"${TAVREL_WEB_HOST}\"")

# Embedded typefaces.
file(GLOB TAVREL_FONT_FILES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/resources/fonts/*.ttf"
    "${CMAKE_SOURCE_DIR}/resources/fonts/*.otf")
if(TAVREL_FONT_FILES)
    juce_add_binary_data(TavrelFonts NAMESPACE TavrelFonts HEADER_NAME TavrelFonts.h SOURCES ${TAVREL_FONT_FILES})
    set_target_properties(TavrelFonts PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
    target_link_libraries(Tavrel_free PRIVATE TavrelFonts)
    target_include_directories(tavrel_code PRIVATE $<TARGET_PROPERTY:TavrelFonts,INTERFACE_INCLUDE_DIRECTORIES>)
    add_dependencies(tavrel_code TavrelFonts)
endif()

target_link_libraries(Tavrel_free
    PRIVATE
        juce::juce_audio_utils
    PUBLIC
        juce::juce_recommended_config_flags)

# The sanitizer builds' stress test hosts the VST3 through this same library, so that JUCE is
# compiled only once there.
if(TAVREL_SANITIZE OR TAVREL_THREAD_SANITIZE)
    target_compile_definitions(Tavrel_free PUBLIC JUCE_PLUGINHOST_VST3=1)
endif()

# What a program that links the library needs to compile against it: the library's include
# directories and definitions, without compiling JUCE's module sources a second time.
add_library(tavrel_lib INTERFACE)
target_link_libraries(tavrel_lib INTERFACE Tavrel_free)
target_include_directories(tavrel_lib INTERFACE $<TARGET_PROPERTY:Tavrel_free,INCLUDE_DIRECTORIES>)
target_compile_definitions(tavrel_lib INTERFACE $<TARGET_PROPERTY:Tavrel_free,COMPILE_DEFINITIONS>)
target_compile_options(tavrel_lib INTERFACE $<TARGET_PROPERTY:Tavrel_free,COMPILE_OPTIONS>)
