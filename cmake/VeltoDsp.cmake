# The DSP side: plain C++ and our vector layer, no JUCE. src/dsp, src/effect/engine and the plug-in's
# preset and state model (src/plugin/model) in one library: the DSP core drives the preset manager.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
find_package(nlohmann_json 3 QUIET)

velto_glob_sources(VELTO_DSP_SOURCES dsp effect/engine plugin/model)

add_library(velto_dsp STATIC ${VELTO_DSP_SOURCES})
target_include_directories(velto_dsp PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_options(velto_dsp PRIVATE ${VELTO_WARNINGS})
target_link_libraries(velto_dsp PUBLIC PkgConfig::FFTW3F)
if(nlohmann_json_FOUND)
    target_link_libraries(velto_dsp PUBLIC nlohmann_json::nlohmann_json)
endif()
