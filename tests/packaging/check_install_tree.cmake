# Installs the build into a scratch prefix and checks what landed there.
file(REMOVE_RECURSE "${STAGE_DIR}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGE_DIR}/usr"
    OUTPUT_QUIET
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result})")
endif()

file(GLOB_RECURSE installed RELATIVE "${STAGE_DIR}/usr" "${STAGE_DIR}/usr/*")
set(allowed
    "^bin/tessaro-tools$"
    "^share/applications/tessaro-tools\\.desktop$"
    "^share/icons/hicolor/scalable/apps/tessaro-tools\\.svg$"
    "^share/icons/hicolor/[0-9]+x[0-9]+/apps/tessaro-tools\\.png$")
set(failures "")
foreach(file IN LISTS installed)
    set(known FALSE)
    foreach(pattern IN LISTS allowed)
        if(file MATCHES "${pattern}")
            set(known TRUE)
        endif()
    endforeach()
    if(NOT known)
        string(APPEND failures "  installed but not part of the program: ${file}\n")
    endif()
endforeach()

foreach(required bin/tessaro-tools share/applications/tessaro-tools.desktop
                 share/icons/hicolor/scalable/apps/tessaro-tools.svg)
    if(NOT EXISTS "${STAGE_DIR}/usr/${required}")
        string(APPEND failures "  missing: ${required}\n")
    endif()
endforeach()

# The menu entry must start the installed program and name the installed icon.
set(desktop "${STAGE_DIR}/usr/share/applications/tessaro-tools.desktop")
if(EXISTS "${desktop}")
    file(STRINGS "${desktop}" entry)
    foreach(key Exec Icon Name)
        set(${key} "")
        foreach(line IN LISTS entry)
            if(line MATCHES "^${key}=(.*)$")
                set(${key} "${CMAKE_MATCH_1}")
            endif()
        endforeach()
    endforeach()
    if(NOT Name STREQUAL "Quorvel Tessaro+ Tools")
        string(APPEND failures "  desktop entry Name is \"${Name}\"\n")
    endif()
    string(REGEX REPLACE " .*" "" exec_program "${Exec}")
    if(NOT EXISTS "${STAGE_DIR}/usr/bin/${exec_program}")
        string(APPEND failures "  desktop entry Exec \"${Exec}\" names no installed program\n")
    endif()
    if(NOT EXISTS "${STAGE_DIR}/usr/share/icons/hicolor/scalable/apps/${Icon}.svg")
        string(APPEND failures "  desktop entry Icon \"${Icon}\" names no installed icon\n")
    endif()
    find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
    if(DESKTOP_FILE_VALIDATE)
        execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${desktop}"
            OUTPUT_VARIABLE complaints ERROR_VARIABLE complaints RESULT_VARIABLE valid)
        if(NOT valid EQUAL 0 OR complaints)
            string(APPEND failures "  desktop-file-validate: ${complaints}\n")
        endif()
    endif()
endif()

if(failures)
    message(FATAL_ERROR "Install tree under ${STAGE_DIR}:\n${failures}")
endif()
list(LENGTH installed count)
message(STATUS "Install tree holds the program, its desktop entry and icons (${count} files)")
