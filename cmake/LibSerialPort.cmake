# Finds or builds libserialport and offers it as the target Tessaro::libserialport.
#
# Debian (and any system with pkg-config) describes it with a .pc file. On Windows the
# library is compiled here, from its C sources, for MSVC and MinGW alike: the source
# release's own Visual Studio project targets an older toolset and its autotools build
# does not run under MSVC. LIBSERIALPORT_SOURCE_DIR (a CMake variable or an environment
# variable) names the unpacked source folder, the one holding libserialport.h.
if(NOT DEFINED LIBSERIALPORT_SOURCE_DIR AND DEFINED ENV{LIBSERIALPORT_SOURCE_DIR})
    file(TO_CMAKE_PATH "$ENV{LIBSERIALPORT_SOURCE_DIR}" LIBSERIALPORT_SOURCE_DIR)
endif()

if(NOT WIN32)
    find_package(PkgConfig QUIET)
    if(PKG_CONFIG_FOUND)
        pkg_check_modules(LIBSERIALPORT QUIET IMPORTED_TARGET libserialport)
    endif()
    if(TARGET PkgConfig::LIBSERIALPORT)
        add_library(Tessaro::libserialport ALIAS PkgConfig::LIBSERIALPORT)
        return()
    endif()
    find_path(LIBSERIALPORT_INCLUDE_DIR libserialport.h)
    find_library(LIBSERIALPORT_LIBRARY NAMES serialport)
    if(NOT LIBSERIALPORT_INCLUDE_DIR OR NOT LIBSERIALPORT_LIBRARY)
        message(FATAL_ERROR "libserialport not found: install libserialport-dev (Debian)")
    endif()
    add_library(Tessaro::libserialport UNKNOWN IMPORTED GLOBAL)
    set_target_properties(Tessaro::libserialport PROPERTIES
        IMPORTED_LOCATION "${LIBSERIALPORT_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${LIBSERIALPORT_INCLUDE_DIR}")
    return()
endif()

set(_serialport_sources serialport.c timing.c windows.c)
foreach(_file libserialport.h libserialport_internal.h ${_serialport_sources})
    if(NOT EXISTS "${LIBSERIALPORT_SOURCE_DIR}/${_file}")
        message(FATAL_ERROR "libserialport's sources not found: set LIBSERIALPORT_SOURCE_DIR to the unpacked "
                            "source release (the folder with libserialport.h and windows.c); "
                            "missing: ${LIBSERIALPORT_SOURCE_DIR}/${_file} (see README.md, \"Windows\")")
    endif()
endforeach()
list(TRANSFORM _serialport_sources PREPEND "${LIBSERIALPORT_SOURCE_DIR}/")

enable_language(C)
add_library(tessaro_libserialport SHARED ${_serialport_sources})
add_library(Tessaro::libserialport ALIAS tessaro_libserialport)
# LIBSERIALPORT_MSBUILD is the library's own switch for builds without its generated
# config.h: it gives the internal symbols their (empty) decoration and, under MSVC, the
# exported ones __declspec(dllexport). MinGW exports every symbol of a DLL without it.
target_compile_definitions(tessaro_libserialport PRIVATE LIBSERIALPORT_MSBUILD
                           $<$<C_COMPILER_ID:MSVC>:_CRT_SECURE_NO_WARNINGS>)
target_include_directories(tessaro_libserialport PUBLIC "${LIBSERIALPORT_SOURCE_DIR}")
target_link_libraries(tessaro_libserialport PRIVATE setupapi cfgmgr32)
# The name the library has everywhere; its DLL lands in a folder of its own so that
# test programs can put exactly it on their PATH.
set_target_properties(tessaro_libserialport PROPERTIES
    PREFIX "" IMPORT_PREFIX "" OUTPUT_NAME libserialport
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/libserialport"
    C_VISIBILITY_PRESET default)
set(TESSARO_LIBSERIALPORT_DLL_DIR "${CMAKE_BINARY_DIR}/libserialport")
