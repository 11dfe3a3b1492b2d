# The JUCE-free half of the editor: layout-description values and the palette (velto_ui_model, from
# src/ui/layout), and the product's design written in them (velto_design, from src/effect/design).
velto_glob_sources(VELTO_UI_MODEL_SOURCES ui/layout)
add_library(velto_ui_model STATIC ${VELTO_UI_MODEL_SOURCES})
target_include_directories(velto_ui_model PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_options(velto_ui_model PRIVATE ${VELTO_WARNINGS})
target_link_libraries(velto_ui_model PUBLIC velto_dsp)

velto_glob_sources(VELTO_DESIGN_SOURCES effect/design)
add_library(velto_design STATIC ${VELTO_DESIGN_SOURCES})
target_compile_options(velto_design PRIVATE ${VELTO_WARNINGS})
target_link_libraries(velto_design PUBLIC velto_ui_model)
