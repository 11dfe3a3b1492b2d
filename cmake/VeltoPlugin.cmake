# The plug-in shell: JUCE. velto_juce compiles the JUCE modules once, with our JUCE settings;
# velto_plugin is the generic shell, the files of src/plugin itself (its model/ sub-folder is JUCE-free
# and lives in velto_dsp). The editor's libraries follow (VeltoEditor.cmake). velto_product, from
# src/effect/plugin, is the product's processor over all of them; the plug-in target (juce_add_plugin,
# in VeltoPluginFormats.cmake) links it and adds only the format wrappers.
find_package(JUCE CONFIG REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

# Add modules here as the shell and the editor need them.
set(VELTO_JUCE_MODULES juce::juce_core juce::juce_events juce::juce_audio_basics juce::juce_audio_processors
    # The Standalone's window and audio settings.
    juce::juce_audio_utils)
# The editor's modules, once it has code: a new folder's files take effect at the next configure.
velto_glob_sources(VELTO_EDITOR_SOURCES ${VELTO_EDITOR_FOLDERS})
velto_glob_sources(VELTO_PRODUCT_EDITOR_SOURCES effect/ui)
velto_folders_have_headers(VELTO_EDITOR_HEADERS ${VELTO_EDITOR_FOLDERS} effect/ui)
if(VELTO_EDITOR_SOURCES OR VELTO_PRODUCT_EDITOR_SOURCES OR VELTO_EDITOR_HEADERS)
    list(APPEND VELTO_JUCE_MODULES juce::juce_gui_basics juce::juce_gui_extra juce::juce_opengl)
endif()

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
# libcurl is loaded when the first web request is made, not with the plug-in: linked, it brought some
# twenty-five libraries (TLS, Kerberos, LDAP, SSH, ...) into every host process that loads the plug-in,
# while a build without an update service never asks anything. Only curl's headers are needed here.
target_compile_definitions(velto_juce PRIVATE JUCE_LOAD_CURL_SYMBOLS_LAZILY=1)
target_include_directories(velto_juce PRIVATE
    $<TARGET_PROPERTY:juce::pkgconfig_JUCE_CURL_LINUX_DEPS,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_options(velto_juce PRIVATE
    $<TARGET_PROPERTY:juce::pkgconfig_JUCE_CURL_LINUX_DEPS,INTERFACE_COMPILE_OPTIONS>)
# Debian's juce_graphics uses the system's PNG and JPEG libraries.
target_link_libraries(velto_juce PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

# Not recursive: the sub-folders of src/plugin are not the shell's.
file(GLOB VELTO_PLUGIN_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/plugin/*.cpp)

add_library(velto_plugin STATIC ${VELTO_PLUGIN_SOURCES})
target_link_libraries(velto_plugin PUBLIC velto_dsp velto_ui_model velto_juce nlohmann_json::nlohmann_json)
target_compile_definitions(velto_plugin
    PUBLIC VELTO_VERSION="${PROJECT_VERSION}" VELTO_PRODUCT_NAME="${VELTO_PRODUCT_NAME}"
    PRIVATE VELTO_UPDATE_ENDPOINT="${VELTO_UPDATE_ENDPOINT}")
target_compile_options(velto_plugin PRIVATE ${VELTO_WARNINGS})

include(${PROJECT_SOURCE_DIR}/cmake/VeltoEditor.cmake)

# The product's processor: it ties the shell to the product's engine, design and editor.
velto_glob_sources(VELTO_PRODUCT_SOURCES effect/plugin)
add_library(velto_product STATIC ${VELTO_PRODUCT_SOURCES})
target_link_libraries(velto_product PUBLIC velto_plugin velto_design)
if(TARGET velto_product_editor)
    target_link_libraries(velto_product PUBLIC velto_product_editor)
endif()
target_compile_options(velto_product PRIVATE ${VELTO_WARNINGS})

include(${PROJECT_SOURCE_DIR}/cmake/VeltoPluginFormats.cmake)
