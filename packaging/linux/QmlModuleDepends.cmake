# Run by cpack before it builds the .deb. QML modules are loaded at run time, so
# dpkg-shlibdeps cannot see them: scan the views' imports as they are now and ask
# dpkg which Debian package holds each module, then add those packages to Depends.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

execute_process(
    COMMAND "${CPACK_TESSARO_QMLIMPORTSCANNER}"
            -rootPath "${CPACK_TESSARO_QML_SOURCE_DIR}"
            -importPath "${CPACK_TESSARO_QML_IMPORT_PATH}"
    OUTPUT_VARIABLE _imports
    RESULT_VARIABLE _scan_result
    ERROR_QUIET)
if(NOT _scan_result EQUAL 0)
    message(FATAL_ERROR "qmlimportscanner failed (${_scan_result}): cannot list the QML modules to depend on")
endif()

# Transitive imports that are not installed here (other platforms' styles) have no
# path and are skipped; our own modules are compiled into the program.
set(_qmldirs "")
string(JSON _count LENGTH "${_imports}")
math(EXPR _last "${_count} - 1")
foreach(_i RANGE ${_last})
    string(JSON _path ERROR_VARIABLE _no_path GET "${_imports}" ${_i} path)
    if(NOT _no_path AND EXISTS "${_path}/qmldir")
        list(APPEND _qmldirs "${_path}/qmldir")
    endif()
endforeach()
if(NOT _qmldirs)
    message(FATAL_ERROR "qmlimportscanner found no installed QML module in ${CPACK_TESSARO_QML_SOURCE_DIR}")
endif()

execute_process(COMMAND dpkg-query --search ${_qmldirs}
    OUTPUT_VARIABLE _owners
    RESULT_VARIABLE _query_result)
if(NOT _query_result EQUAL 0)
    message(FATAL_ERROR "dpkg-query could not name the package of every imported QML module")
endif()

# Lines read "package[:arch]: /path/qmldir".
set(_packages "")
string(REPLACE "\n" ";" _owner_lines "${_owners}")
foreach(_line IN LISTS _owner_lines)
    if(_line MATCHES "^([^:,]+)(:[a-z0-9]+)?: ")
        list(APPEND _packages "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(REMOVE_DUPLICATES _packages)
list(SORT _packages)
list(JOIN _packages ", " _qml_depends)
message(STATUS "QML module packages: ${_qml_depends}")

if(CPACK_DEBIAN_PACKAGE_DEPENDS)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${_qml_depends}")
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_qml_depends}")
endif()
