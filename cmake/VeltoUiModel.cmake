# The JUCE-free half of the editor: layout-description values and the palette (velto_ui_model), and the
# product's design written in them (velto_design). Listed by name because src/ui/foundation and
# src/effect/ui also hold JUCE components, which belong to the editor's own library.
set(VELTO_UI_MODEL_SOURCES
    ${PROJECT_SOURCE_DIR}/src/ui/foundation/Container.cpp
    ${PROJECT_SOURCE_DIR}/src/ui/foundation/Design.cpp)

add_library(velto_ui_model STATIC ${VELTO_UI_MODEL_SOURCES})
target_include_directories(velto_ui_model PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_options(velto_ui_model PRIVATE ${VELTO_WARNINGS})
target_link_libraries(velto_ui_model PUBLIC velto_dsp)

set(VELTO_DESIGN_SOURCES
    ${PROJECT_SOURCE_DIR}/src/effect/ui/VeltoDesign.cpp)

add_library(velto_design STATIC ${VELTO_DESIGN_SOURCES})
target_compile_options(velto_design PRIVATE ${VELTO_WARNINGS})
target_link_libraries(velto_design PUBLIC velto_ui_model)
