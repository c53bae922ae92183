# The check that a QML module's views import only the modules of ours that the module
# uses, made part of a target's build. Used by src/ui and by the check's own test
# (tests/viewimports), which builds a small module with a forbidden import.
set(TESSARO_CHECK_VIEW_IMPORTS ${CMAKE_CURRENT_LIST_DIR}/CheckViewImports.cmake)

# tessaro_check_view_imports(TARGET URI ALLOWED FILES...): the build of TARGET fails when
# one of the module's files imports a module of ours outside ALLOWED (or a folder).
function(tessaro_check_view_imports target uri allowed)
    set(files "")
    foreach(file IN LISTS ARGN)
        list(APPEND files ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_imports.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DMODULE=${uri} "-DALLOWED=${allowed}" "-DFILES=${files}"
                -DSTAMP=${stamp} -P ${TESSARO_CHECK_VIEW_IMPORTS}
        DEPENDS ${files} ${TESSARO_CHECK_VIEW_IMPORTS}
        COMMENT "Checking the imports of ${uri}"
        VERBATIM)
    target_sources(${target} PRIVATE ${stamp})
endfunction()

