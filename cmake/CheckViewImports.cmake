# Run at build time (cmake -P) over one QML module's files: a view may import only its
# own module, Qt's modules and the modules of ours its module is declared to use, so
# that a feature cannot reach into another feature, nor a lower level into a higher.
#   -DMODULE=<uri> -DALLOWED=<uri;...> -DFILES=<file;...> -DSTAMP=<file>
cmake_minimum_required(VERSION 3.25)
set(_wrong "")
foreach(_file IN LISTS FILES)
    file(STRINGS "${_file}" _imports REGEX "^[ \t]*import[ \t]")
    foreach(_line IN LISTS _imports)
        if(_line MATCHES "^[ \t]*import[ \t]+\"")
            # A folder import would bypass the modules (and their levels) altogether.
            string(APPEND _wrong "\n  ${_file}: ${_line} (import modules, not folders)")
        elseif(_line MATCHES "^[ \t]*import[ \t]+(Tessaro(\\.[A-Za-z0-9_]+)*)")
            set(_uri "${CMAKE_MATCH_1}")
            if(NOT _uri STREQUAL MODULE AND NOT _uri IN_LIST ALLOWED)
                string(APPEND _wrong "\n  ${_file}: import ${_uri}")
            endif()
        endif()
    endforeach()
endforeach()
if(_wrong)
    string(REPLACE ";" ", " _allowed "${ALLOWED}")
    if(NOT _allowed)
        set(_allowed "none of ours")
    endif()
    message(FATAL_ERROR "The views of ${MODULE} may import only ${_allowed}; these import another module:${_wrong}")
endif()
file(TOUCH "${STAMP}")
