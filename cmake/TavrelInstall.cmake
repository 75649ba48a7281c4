# `cmake --install <build>` puts the plug-in where Linux hosts look for it, in the home folder of
# whoever installs: the VST3 bundle in ~/.vst3, the LV2 bundle in ~/.lv2 and the Standalone
# program in ~/.local/bin. HOME is read when installing, not when configuring.

function(tavrel_install_into_home target type subfolder)
    if(TARGET ${target})
        install(CODE "
            file(INSTALL
                DESTINATION \"\$ENV{HOME}/${subfolder}\"
                TYPE ${type}
                FILES \"$<GENEX_EVAL:$<TARGET_PROPERTY:${target},JUCE_PLUGIN_ARTEFACT_FILE>>\"
                USE_SOURCE_PERMISSIONS)")
    endif()
endfunction()

tavrel_install_into_home(Tavrel_free_VST3 DIRECTORY .vst3)
tavrel_install_into_home(Tavrel_free_LV2 DIRECTORY .lv2)
tavrel_install_into_home(Tavrel_free_Standalone PROGRAM .local/bin)
