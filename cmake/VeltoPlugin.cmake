# The plug-in shell: JUCE. velto_juce compiles the JUCE modules once, with our JUCE settings;
# velto_plugin is every .cpp under src/plugin except the JUCE-free model files that velto_dsp holds.
# velto_product is the product's processor over both; the plug-in target (juce_add_plugin, in
# VeltoPluginFormats.cmake) links it and adds only the format wrappers.
find_package(JUCE CONFIG REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

# Add modules here as the shell and the editor need them.
set(VELTO_JUCE_MODULES juce::juce_core juce::juce_events juce::juce_audio_basics juce::juce_audio_processors
    # The Standalone's window and audio settings.
    juce::juce_audio_utils)

# The name hosts show; also the bundles' file name.
set(VELTO_PRODUCT_NAME "KORVEL Velto")

set(VELTO_UPDATE_ENDPOINT "" CACHE STRING
    "Address of the update service (https, or http to a loopback address). Empty: no request leaves the machine.")

add_library(velto_juce STATIC)
target_link_libraries(velto_juce PRIVATE ${VELTO_JUCE_MODULES})
# JUCE 7.0.5 still calls curl functions that Debian's curl marks deprecated.
target_compile_options(velto_juce PRIVATE -Wno-deprecated-declarations)
target_compile_definitions(velto_juce
    PUBLIC
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_USE_CURL=1
        JUCE_WEB_BROWSER=0
        # Debian's JUCE has no bundled FLAC or Vorbis.
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
    INTERFACE
        $<TARGET_PROPERTY:velto_juce,COMPILE_DEFINITIONS>)
target_include_directories(velto_juce INTERFACE $<TARGET_PROPERTY:velto_juce,INCLUDE_DIRECTORIES>)
# The modules' code lives in this archive; what links it needs curl for the web requests, and
# Debian's juce_graphics uses the system's PNG and JPEG libraries.
target_link_libraries(velto_juce PUBLIC juce::pkgconfig_JUCE_CURL_LINUX_DEPS juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

file(GLOB_RECURSE VELTO_PLUGIN_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/plugin/*.cpp)
# The product's processor: it needs the product's engine and design, which the shell does not.
set(VELTO_PRODUCT_SOURCES ${PROJECT_SOURCE_DIR}/src/plugin/VeltoProcessor.cpp)
foreach(model_source ${VELTO_PLUGIN_MODEL_SOURCES} ${VELTO_PRODUCT_SOURCES})
    get_filename_component(model_source "${model_source}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")
    list(REMOVE_ITEM VELTO_PLUGIN_SOURCES "${model_source}")
endforeach()

add_library(velto_plugin STATIC ${VELTO_PLUGIN_SOURCES})
target_link_libraries(velto_plugin PUBLIC velto_dsp velto_ui_model velto_juce nlohmann_json::nlohmann_json)
target_compile_definitions(velto_plugin
    PUBLIC VELTO_VERSION="${PROJECT_VERSION}" VELTO_PRODUCT_NAME="${VELTO_PRODUCT_NAME}"
    PRIVATE VELTO_UPDATE_ENDPOINT="${VELTO_UPDATE_ENDPOINT}")
target_compile_options(velto_plugin PRIVATE ${VELTO_WARNINGS})

add_library(velto_product STATIC ${VELTO_PRODUCT_SOURCES})
target_link_libraries(velto_product PUBLIC velto_plugin velto_design)
target_compile_options(velto_product PRIVATE ${VELTO_WARNINGS})

include(${PROJECT_SOURCE_DIR}/cmake/VeltoPluginFormats.cmake)
