# Cross-compiles for Windows x64 with Debian's MinGW-w64 (posix threads, which Qt's
# std::thread and std::mutex use). Used by scripts/windows-toolchain.sh to build Qt and by
# scripts/check-windows-build.sh to build the program; both pass it through Qt's own
# qt.toolchain.cmake, which adds the Qt prefix and the host tools.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)

# Qt 6.8 needs MinGW-w64 headers and runtime newer than Debian 12's 10.0.0 (UI Automation
# declarations, __stack_chk_fail); scripts/windows-toolchain.sh keeps Debian 13's 12.0.0 in
# a folder of its own, named here. They replace the system's for this build only: the
# system's header folder is dropped from the search (-nostdinc) and this one takes its
# place after the compiler's own, so that the C++ library's #include_next still finds
# the C headers of the same release.
set(TESSARO_MINGW_W64_DIR "" CACHE PATH "MinGW-w64 headers and runtime to build with (include/ and lib/)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TESSARO_MINGW_W64_DIR)
if(TESSARO_MINGW_W64_DIR)
    if(NOT EXISTS "${TESSARO_MINGW_W64_DIR}/include/windows.h")
        message(FATAL_ERROR "TESSARO_MINGW_W64_DIR=${TESSARO_MINGW_W64_DIR} holds no MinGW-w64 headers")
    endif()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
                    OUTPUT_VARIABLE _gcc_include OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(_c_dirs "${_gcc_include}" "${_gcc_include}-fixed" "${TESSARO_MINGW_W64_DIR}/include")
    set(_cxx_dirs "${_gcc_include}/c++" "${_gcc_include}/c++/${_mingw}" "${_gcc_include}/c++/backward" ${_c_dirs})
    set(_c_flags "-nostdinc")
    foreach(_dir IN LISTS _c_dirs)
        string(APPEND _c_flags " -isystem ${_dir}")
    endforeach()
    set(_cxx_flags "-nostdinc")
    foreach(_dir IN LISTS _cxx_dirs)
        string(APPEND _cxx_flags " -isystem ${_dir}")
    endforeach()
    set(CMAKE_C_FLAGS_INIT "${_c_flags}")
    set(CMAKE_CXX_FLAGS_INIT "${_cxx_flags}")
    # The start-up objects (-B) and the import and runtime libraries (-L) of the same release.
    set(_link_flags "-B${TESSARO_MINGW_W64_DIR}/lib/ -L${TESSARO_MINGW_W64_DIR}/lib")
    set(CMAKE_EXE_LINKER_FLAGS_INIT "${_link_flags}")
    set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_link_flags}")
    set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_link_flags}")
endif()

set(CMAKE_FIND_ROOT_PATH ${TESSARO_MINGW_W64_DIR} /usr/${_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and helper programs run under Wine when CMake or ctest has to start them.
find_program(TESSARO_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TESSARO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TESSARO_WINE})
endif()
