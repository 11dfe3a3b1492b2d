# The DSP side: plain C++ and our vector layer, no JUCE. src/dsp, src/effect/engine and the plug-in's
# preset and state model (src/plugin/model) in one library: the DSP core drives the preset manager.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
find_package(nlohmann_json 3 QUIET)
# Google Highway for the vector layer; its CMake package where installed, else its pkg-config file.
find_package(hwy CONFIG QUIET)
if(NOT TARGET hwy::hwy)
    pkg_check_modules(HWY REQUIRED IMPORTED_TARGET libhwy)
    add_library(hwy::hwy ALIAS PkgConfig::HWY)
endif()

velto_glob_sources(VELTO_DSP_SOURCES dsp effect/engine plugin/model)

add_library(velto_dsp STATIC ${VELTO_DSP_SOURCES})
target_include_directories(velto_dsp PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_options(velto_dsp PRIVATE ${VELTO_WARNINGS})
# The vector layer and its scalar reference round every product on its own: a multiply-add fused where the
# instruction set has one would give other results on other machines.
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/dsp/vector/Vec.cpp
    ${PROJECT_SOURCE_DIR}/src/dsp/vector/VecReference.cpp PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
target_link_libraries(velto_dsp PUBLIC PkgConfig::FFTW3F PRIVATE hwy::hwy)
if(nlohmann_json_FOUND)
    target_link_libraries(velto_dsp PUBLIC nlohmann_json::nlohmann_json)
endif()
