# The JUCE-free preset and state model files of src/plugin: compiled into velto_dsp, left out of velto_plugin.
set(VELTO_PLUGIN_MODEL_SOURCES
    ${PROJECT_SOURCE_DIR}/src/plugin/PluginState.cpp
    ${PROJECT_SOURCE_DIR}/src/plugin/PresetManager.cpp
    ${PROJECT_SOURCE_DIR}/src/plugin/PresetScanner.cpp
    ${PROJECT_SOURCE_DIR}/src/plugin/ResourcesManager.cpp
    ${PROJECT_SOURCE_DIR}/src/plugin/StateCodec.cpp)
