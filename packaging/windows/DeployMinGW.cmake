# What the installer carries beside the program when there is no windeployqt for the
# build host (the MinGW cross build on Linux): an explicit list of the Qt plugins and QML
# modules the program loads at run time, and the DLLs that they and the program link,
# found by CMake's own reading of their import tables (objdump) in Qt's, the MinGW
# runtime's and libserialport's folders. A qt.conf beside the program points Qt at them.
set(_qt "${QT6_INSTALL_PREFIX}")
set(_plugins platforms/qwindows.dll tls/qschannelbackend.dll tls/qcertonlybackend.dll)
# The views import QtQuick, its Controls (Material, with Basic and impl beneath), Layouts
# and Window, and QtQml; each module folder holds its plugin DLL and qmldir.
set(_qml_modules QtQml QtQuick)

foreach(_plugin IN LISTS _plugins)
    get_filename_component(_folder "${_plugin}" DIRECTORY)
    install(FILES "${_qt}/${QT6_INSTALL_PLUGINS}/${_plugin}" DESTINATION "${CMAKE_INSTALL_BINDIR}/plugins/${_folder}")
endforeach()
foreach(_module IN LISTS _qml_modules)
    install(DIRECTORY "${_qt}/${QT6_INSTALL_QML}/${_module}" DESTINATION "${CMAKE_INSTALL_BINDIR}/qml"
            PATTERN "*.qmltypes" EXCLUDE PATTERN "designer" EXCLUDE)
endforeach()
install(FILES "${CMAKE_CURRENT_LIST_DIR}/qt.conf" DESTINATION "${CMAKE_INSTALL_BINDIR}")

# The MinGW runtime lives beside the compiler's own libraries; the threads library comes
# from the MinGW-w64 release the build links against (TESSARO_MINGW_W64_DIR, when named).
set(_runtime_dirs "")
set(_runtime_search "")
if(TESSARO_MINGW_W64_DIR)
    set(_runtime_search "-B${TESSARO_MINGW_W64_DIR}/lib/")
endif()
foreach(_dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" ${_runtime_search} -print-file-name=${_dll}
                    OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(_dir "${_path}" DIRECTORY)
    list(APPEND _runtime_dirs "${_dir}")
endforeach()
list(REMOVE_DUPLICATES _runtime_dirs)
find_program(TESSARO_MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)

install(CODE "
    set(TESSARO_OBJDUMP \"${TESSARO_MINGW_OBJDUMP}\")
    set(TESSARO_BIN \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    set(TESSARO_DLL_DIRS \"${_qt}/${QT6_INSTALL_BINS};${TESSARO_LIBSERIALPORT_DLL_DIR};${_runtime_dirs}\")
")
install(SCRIPT "${CMAKE_CURRENT_LIST_DIR}/GatherDlls.cmake")
