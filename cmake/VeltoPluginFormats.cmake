# The plug-in in the formats hosts load: VST3, LV2 and the Standalone here, AU as well on macOS (with
# upstream JUCE; Debian's has no AU wrapper). The shared code links velto_product, whose archive already
# holds the JUCE modules: only the format wrappers are compiled here.
set(VELTO_LV2_URI "urn:korvel:velto") # no dots: one common validator takes an argument with a dot for a file

set(VELTO_PLUGIN_FORMATS VST3 LV2 Standalone)
if(APPLE)
    list(APPEND VELTO_PLUGIN_FORMATS AU)
endif()

juce_add_plugin(Velto
    PRODUCT_NAME "${VELTO_PRODUCT_NAME}"
    PLUGIN_NAME "${VELTO_PRODUCT_NAME}"
    DESCRIPTION "Feedback delay with an effect chain in its loop"
    VERSION "${PROJECT_VERSION}"
    COMPANY_NAME "KORVEL"
    BUNDLE_ID "com.korvel.velto"
    PLUGIN_MANUFACTURER_CODE Krvl
    PLUGIN_CODE Vlto
    FORMATS ${VELTO_PLUGIN_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx Delay
    AU_MAIN_TYPE kAudioUnitType_Effect
    # The factory functions are JuceAUFactory and KORVELVeltoAUFactory.
    AU_EXPORT_PREFIX KORVELVeltoAU
    LV2URI "${VELTO_LV2_URI}"
    # JUCE loads libcurl itself at the first web request (velto_juce).
    NEEDS_CURL FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)

# Debian's JUCE defines the LV2 URI as the product name before its generated header can; say it first.
target_compile_definitions(Velto PUBLIC
    JucePlugin_LV2URI="${VELTO_LV2_URI}"
    # There never was a VST2 of this plug-in (and no VST2 SDK here) for the VST3 to replace.
    JUCE_VST3_CAN_REPLACE_VST2=0)
target_link_libraries(Velto PRIVATE velto_product)
# Nothing of the archives is for the host: their symbols stay out of the bundles' dynamic tables, so a
# host loading the plug-in binds its entry points only instead of some 18,000 symbols. Once loaded, the
# library stays (nodelete): lilv closes an LV2 library with its last instance, so a host that removes the
# last one and adds another loaded, relocated and initialised the library and all it needs again.
foreach(format VST3 LV2)
    if(TARGET Velto_${format} AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
        target_link_options(Velto_${format} PRIVATE -Wl,--exclude-libs,ALL -Wl,-z,nodelete)
    endif()
endforeach()
# At the end of every host call JUCE's VST3 wrapper looks at each host parameter's changed flag, 32 to a
# word, in a loop of six instructions a flag: with 298 parameters two thirds of the wrapper's own cost at
# 64-sample blocks. Unrolled whole (the compiler's limit is 16 turns), a flag is one test and a branch not
# taken. Only the wrappers are compiled in these targets.
if(TARGET Velto_VST3 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(Velto_VST3 PRIVATE --param=max-completely-peel-times=32
        --param=max-completely-peeled-insns=4000)
endif()
# What nothing reaches is left out (the code is in a section per function, see CMakeLists.txt).
foreach(format VST3 LV2 Standalone)
    if(TARGET Velto_${format} AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
        target_link_options(Velto_${format} PRIVATE -Wl,--gc-sections)
    endif()
endforeach()

# JUCE's LV2 helper writes the metadata right after linking (its POST_BUILD step comes first); its scale
# points for choices sit at normalised values while the parameters carry their plain ones: put them there.
add_custom_command(TARGET Velto_LV2 POST_BUILD
    COMMAND ${CMAKE_COMMAND} "-DVELTO_LV2_TTL=$<TARGET_FILE_DIR:Velto_LV2>/dsp.ttl"
        -P ${PROJECT_SOURCE_DIR}/cmake/VeltoLv2ScalePoints.cmake
    VERBATIM)

# scripts/build runs this after building: the bundles into the user's plug-in folders.
if(APPLE)
    set(velto_plugin_root "$ENV{HOME}/Library/Audio/Plug-Ins")
    set(VELTO_VST3_INSTALL_DIR "${velto_plugin_root}/VST3" CACHE PATH "Where velto_install_plugins puts the VST3")
    set(VELTO_LV2_INSTALL_DIR "${velto_plugin_root}/LV2" CACHE PATH "Where velto_install_plugins puts the LV2")
    set(VELTO_AU_INSTALL_DIR "${velto_plugin_root}/Components" CACHE PATH "Where velto_install_plugins puts the AU")
else()
    set(VELTO_VST3_INSTALL_DIR "$ENV{HOME}/.vst3" CACHE PATH "Where velto_install_plugins puts the VST3")
    set(VELTO_LV2_INSTALL_DIR "$ENV{HOME}/.lv2" CACHE PATH "Where velto_install_plugins puts the LV2")
endif()

set(velto_install_commands)
set(velto_install_formats VST3 LV2)
set(velto_bundle_extension_VST3 vst3)
set(velto_bundle_extension_LV2 lv2)
set(velto_bundle_extension_AU component)
if(APPLE)
    list(APPEND velto_install_formats AU)
endif()
foreach(format IN LISTS velto_install_formats)
    set(bundle "$<GENEX_EVAL:$<TARGET_PROPERTY:Velto_${format},JUCE_PLUGIN_ARTEFACT_FILE>>")
    set(destination "${VELTO_${format}_INSTALL_DIR}/${VELTO_PRODUCT_NAME}.${velto_bundle_extension_${format}}")
    # Replaced whole, so no file of an older build stays behind.
    list(APPEND velto_install_commands
        COMMAND ${CMAKE_COMMAND} -E rm -rf "${destination}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${VELTO_${format}_INSTALL_DIR}"
        COMMAND ${CMAKE_COMMAND} -E copy_directory "${bundle}" "${destination}"
        COMMAND ${CMAKE_COMMAND} -E echo "Installed ${destination}")
endforeach()

add_custom_target(velto_install_plugins
    ${velto_install_commands}
    VERBATIM)
foreach(format IN LISTS velto_install_formats)
    add_dependencies(velto_install_plugins Velto_${format})
endforeach()
