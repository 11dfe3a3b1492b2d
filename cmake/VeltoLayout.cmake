# Which side of the JUCE line each source folder is on (paths below src/, as includes name them). A
# library is built from whole folders of one kind; tests/ mirrors the same folders. The check in
# cmake/CheckJuceFree.cmake reads these lists: a file in a JUCE-free folder includes no JUCE header and
# no header of a JUCE folder.
set(VELTO_JUCE_FREE_FOLDERS dsp effect/engine effect/design plugin/model ui/layout)
# The editor's folders, one library (velto_editor); src/effect/ui is the product's own editor.
set(VELTO_EDITOR_FOLDERS ui/skin ui/render ui/controls ui/displays ui/editor ui/browser)
# src/plugin is the generic shell: only its own files, its sub-folders are of their own kind.
set(VELTO_JUCE_FOLDERS plugin effect/plugin effect/ui ${VELTO_EDITOR_FOLDERS}
    # Test-only folders on the JUCE side.
    hosts ui/support)

# The .cpp files below the given folders of src/ (each searched recursively), into out_var.
function(velto_glob_sources out_var)
    set(globs)
    foreach(folder IN LISTS ARGN)
        list(APPEND globs ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
    endforeach()
    set(sources)
    if(globs)
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${globs})
    endif()
    set(${out_var} ${sources} PARENT_SCOPE)
endfunction()

# Whether any header sits below the given folders of src/.
function(velto_folders_have_headers out_var)
    set(globs)
    foreach(folder IN LISTS ARGN)
        list(APPEND globs ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
    endforeach()
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${globs})
    if(headers)
        set(${out_var} TRUE PARENT_SCOPE)
    else()
        set(${out_var} FALSE PARENT_SCOPE)
    endif()
endfunction()
