# Finds libserialport and offers it as the target Tessaro::libserialport.
# Debian (and any system with pkg-config) describes it with a .pc file. On Windows it
# comes from a source build of the library's Visual Studio project, which leaves
# libserialport.lib and libserialport.dll side by side; LIBSERIALPORT_ROOT (a CMake
# variable or an environment variable) names the source folder, or a folder with
# include/, lib/ and bin/.
if(NOT DEFINED LIBSERIALPORT_ROOT AND DEFINED ENV{LIBSERIALPORT_ROOT})
    file(TO_CMAKE_PATH "$ENV{LIBSERIALPORT_ROOT}" LIBSERIALPORT_ROOT)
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
endif()

find_path(LIBSERIALPORT_INCLUDE_DIR libserialport.h HINTS "${LIBSERIALPORT_ROOT}" PATH_SUFFIXES include)
find_library(LIBSERIALPORT_LIBRARY NAMES serialport libserialport HINTS "${LIBSERIALPORT_ROOT}"
             PATH_SUFFIXES lib x64/Release Release)
if(NOT LIBSERIALPORT_INCLUDE_DIR OR NOT LIBSERIALPORT_LIBRARY)
    message(FATAL_ERROR "libserialport not found: install libserialport-dev (Debian), or on Windows build "
                        "the library's Visual Studio project and set LIBSERIALPORT_ROOT to its folder "
                        "(see README.md, \"Building on Windows\")")
endif()

if(NOT WIN32)
    add_library(Tessaro::libserialport UNKNOWN IMPORTED GLOBAL)
    set_target_properties(Tessaro::libserialport PROPERTIES
        IMPORTED_LOCATION "${LIBSERIALPORT_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${LIBSERIALPORT_INCLUDE_DIR}")
    return()
endif()

# The Visual Studio project puts the DLL beside the import library; an install layout
# keeps it in bin/ next to lib/.
get_filename_component(_serialport_lib_dir "${LIBSERIALPORT_LIBRARY}" DIRECTORY)
find_file(LIBSERIALPORT_DLL NAMES libserialport.dll serialport.dll libserialport-0.dll
          HINTS "${_serialport_lib_dir}" "${_serialport_lib_dir}/../bin" "${LIBSERIALPORT_ROOT}/bin"
          NO_DEFAULT_PATH)
if(NOT LIBSERIALPORT_DLL)
    # Without the DLL the installer would carry a program that cannot start.
    message(FATAL_ERROR "libserialport.dll not found beside ${LIBSERIALPORT_LIBRARY} nor in a bin folder next "
                        "to it: build the library as a DLL, or set LIBSERIALPORT_DLL to its path")
endif()
add_library(Tessaro::libserialport SHARED IMPORTED GLOBAL)
set_target_properties(Tessaro::libserialport PROPERTIES
    IMPORTED_IMPLIB "${LIBSERIALPORT_LIBRARY}"
    IMPORTED_LOCATION "${LIBSERIALPORT_DLL}"
    INTERFACE_INCLUDE_DIRECTORIES "${LIBSERIALPORT_INCLUDE_DIR}")
