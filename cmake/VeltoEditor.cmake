# The editor: JUCE. velto_editor is every file of the editor's folders (src/ui/skin, render, controls,
# displays, editor, browser); velto_product_editor is the product's own editor (src/effect/ui). A library
# exists once its folders hold a file: only headers make it an INTERFACE library. New folders and files
# are picked up at the next configure, with no edit here.

# name: the library; sources: its .cpp files; then the libraries it builds on, then its folders.
function(velto_add_editor_library name sources links)
    velto_folders_have_headers(has_headers ${ARGN})
    if(sources)
        add_library(${name} STATIC ${sources})
        target_link_libraries(${name} PUBLIC ${links})
        target_compile_options(${name} PRIVATE ${VELTO_WARNINGS})
    elseif(has_headers)
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE ${links})
    endif()
endfunction()

velto_add_editor_library(velto_editor "${VELTO_EDITOR_SOURCES}" "velto_plugin;velto_ui_model" ${VELTO_EDITOR_FOLDERS})

set(velto_product_editor_links velto_plugin velto_design)
if(TARGET velto_editor)
    list(APPEND velto_product_editor_links velto_editor)
endif()
velto_add_editor_library(velto_product_editor "${VELTO_PRODUCT_EDITOR_SOURCES}" "${velto_product_editor_links}" effect/ui)

# What the editor embeds (resources/), compiled into Korvel::UI::BinarizedData: the Oswald faces, the
# header's artwork (AppIcon_svg, KorvelLogo_svg) and the browser's "User" bank icon (UserBankIcon_png,
# drawn by scripts/draw-user-bank-icon).
file(GLOB VELTO_RESOURCE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/fonts/*.ttf
    ${PROJECT_SOURCE_DIR}/resources/images/*.svg ${PROJECT_SOURCE_DIR}/resources/images/*.png)
if(TARGET velto_editor AND VELTO_RESOURCE_FILES)
    juce_add_binary_data(velto_resources
        NAMESPACE Korvel::UI::BinarizedData
        HEADER_NAME BinarizedData.h
        SOURCES ${VELTO_RESOURCE_FILES})
    target_link_libraries(velto_editor PUBLIC velto_resources)
endif()

# The maker's site, opened by the header's logo; the footer's update button opens its download page.
# Empty: neither opens anything.
set(VELTO_WEBSITE_URL "" CACHE STRING "Address of the maker's web site (https only). Empty: no page is opened.")
if(TARGET velto_editor)
    target_compile_definitions(velto_editor PRIVATE VELTO_WEBSITE_URL="${VELTO_WEBSITE_URL}")
endif()
