# Finds libserialport and offers it as the target Tessaro::libserialport.
# Debian (and any system with pkg-config) describes it with a .pc file; on Windows,
# vcpkg or a source build gives a header, an import library and a DLL, found here
# under CMAKE_PREFIX_PATH (or LIBSERIALPORT_ROOT).
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
    pkg_check_modules(LIBSERIALPORT QUIET IMPORTED_TARGET libserialport)
endif()

if(TARGET PkgConfig::LIBSERIALPORT)
    add_library(Tessaro::libserialport ALIAS PkgConfig::LIBSERIALPORT)
else()
    find_path(LIBSERIALPORT_INCLUDE_DIR libserialport.h HINTS "${LIBSERIALPORT_ROOT}" PATH_SUFFIXES include)
    find_library(LIBSERIALPORT_LIBRARY NAMES serialport libserialport HINTS "${LIBSERIALPORT_ROOT}" PATH_SUFFIXES lib)
    if(NOT LIBSERIALPORT_INCLUDE_DIR OR NOT LIBSERIALPORT_LIBRARY)
        message(FATAL_ERROR "libserialport not found: install libserialport-dev (Debian), "
                            "the libserialport port (vcpkg), or set LIBSERIALPORT_ROOT")
    endif()
    # The DLL beside the import library's ../bin lets the installer carry it.
    get_filename_component(_serialport_lib_dir "${LIBSERIALPORT_LIBRARY}" DIRECTORY)
    find_file(LIBSERIALPORT_DLL NAMES libserialport.dll serialport.dll libserialport-0.dll
              HINTS "${_serialport_lib_dir}/../bin" "${LIBSERIALPORT_ROOT}/bin" NO_DEFAULT_PATH)
    if(WIN32 AND LIBSERIALPORT_DLL)
        add_library(Tessaro::libserialport SHARED IMPORTED GLOBAL)
        set_target_properties(Tessaro::libserialport PROPERTIES
            IMPORTED_IMPLIB "${LIBSERIALPORT_LIBRARY}"
            IMPORTED_LOCATION "${LIBSERIALPORT_DLL}")
    else()
        add_library(Tessaro::libserialport UNKNOWN IMPORTED GLOBAL)
        set_target_properties(Tessaro::libserialport PROPERTIES IMPORTED_LOCATION "${LIBSERIALPORT_LIBRARY}")
    endif()
    set_target_properties(Tessaro::libserialport PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${LIBSERIALPORT_INCLUDE_DIR}")
endif()
