# Run at install time (install(SCRIPT)), after the program, its Qt plugins and its QML
# modules are in place: copies every DLL they link, and the DLLs those link in turn,
# from the folders named in TESSARO_DLL_DIRS into TESSARO_BIN.
#
# CMake reads the import tables with MinGW's objdump and names each DLL in lower case,
# as Windows compares them; the folders here are on Linux, where case counts, so the
# names are matched against the folders' files by hand.
cmake_policy(VERSION 3.25)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${TESSARO_OBJDUMP}")

set(_available "")
foreach(_dir IN LISTS TESSARO_DLL_DIRS)
    file(GLOB _dlls "${_dir}/*.dll")
    foreach(_dll IN LISTS _dlls)
        get_filename_component(_name "${_dll}" NAME)
        string(TOLOWER "${_name}" _key)
        if(NOT DEFINED _path_of_${_key})
            set(_path_of_${_key} "${_dll}")
        endif()
    endforeach()
endforeach()

file(GLOB_RECURSE _todo "${TESSARO_BIN}/*.dll")
list(APPEND _todo "${TESSARO_BIN}/tessaro-tools.exe")
set(_copied "")
while(_todo)
    file(GET_RUNTIME_DEPENDENCIES
        LIBRARIES ${_todo}
        RESOLVED_DEPENDENCIES_VAR _resolved
        UNRESOLVED_DEPENDENCIES_VAR _unresolved)
    set(_todo "")
    foreach(_name IN LISTS _resolved _unresolved)
        get_filename_component(_name "${_name}" NAME)
        string(TOLOWER "${_name}" _key)
        if(_key IN_LIST _copied)
            continue()
        endif()
        if(DEFINED _path_of_${_key})
            list(APPEND _copied "${_key}")
            file(INSTALL "${_path_of_${_key}}" DESTINATION "${TESSARO_BIN}")
            get_filename_component(_file "${_path_of_${_key}}" NAME)
            list(APPEND _todo "${TESSARO_BIN}/${_file}")
        elseif(_key MATCHES "^(qt6|lib)")
            # Not Windows's own: a program without it would not start.
            message(FATAL_ERROR "${_name} is needed but is in none of: ${TESSARO_DLL_DIRS}")
        endif()
    endforeach()
endwhile()
