# The DSP side: plain C++ and our vector layer, no JUCE. Everything under src/dsp and
# src/effect/engine, plus the JUCE-free model files of src/plugin listed in VELTO_PLUGIN_MODEL_SOURCES.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
find_package(nlohmann_json 3 QUIET)

file(GLOB_RECURSE VELTO_DSP_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/dsp/*.cpp
    ${PROJECT_SOURCE_DIR}/src/effect/engine/*.cpp)

set(VELTO_PLUGIN_MODEL_SOURCES "")
include(${PROJECT_SOURCE_DIR}/cmake/PluginModelSources.cmake OPTIONAL)

add_library(velto_dsp STATIC ${VELTO_DSP_SOURCES} ${VELTO_PLUGIN_MODEL_SOURCES})
target_include_directories(velto_dsp PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_options(velto_dsp PRIVATE ${VELTO_WARNINGS})
target_link_libraries(velto_dsp PUBLIC PkgConfig::FFTW3F)
if(nlohmann_json_FOUND)
    target_link_libraries(velto_dsp PUBLIC nlohmann_json::nlohmann_json)
endif()
