# Gathers the three faces the program bundles into its resources:
# Roboto and the Material icon font from Debian's font packages, Ubuntu Mono from
# its npm package (published as WOFF only, so it is unwrapped to a TTF here).
# Everything happens at configure time and is cached in the build tree.

set(TESSARO_FONT_DIR "${CMAKE_BINARY_DIR}/bundled-fonts")
file(MAKE_DIRECTORY "${TESSARO_FONT_DIR}")

set(_roboto_dir /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF)
set(_material /usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf)
set(TESSARO_FONT_FILES "")
foreach(face Light Regular Medium Bold Black)
    set(_src "${_roboto_dir}/Roboto-${face}.ttf")
    if(NOT EXISTS "${_src}")
        message(FATAL_ERROR "Missing ${_src}: install the fonts-roboto package (scripts/install-deps.sh)")
    endif()
    configure_file("${_src}" "${TESSARO_FONT_DIR}/Roboto-${face}.ttf" COPYONLY)
    list(APPEND TESSARO_FONT_FILES "${TESSARO_FONT_DIR}/Roboto-${face}.ttf")
endforeach()
if(NOT EXISTS "${_material}")
    message(FATAL_ERROR "Missing ${_material}: install fonts-material-design-icons-iconfont (scripts/install-deps.sh)")
endif()
configure_file("${_material}" "${TESSARO_FONT_DIR}/MaterialIcons-Regular.ttf" COPYONLY)
list(APPEND TESSARO_FONT_FILES "${TESSARO_FONT_DIR}/MaterialIcons-Regular.ttf")

set(_mono_version 5.3.0)
set(_mono_pkg "${TESSARO_FONT_DIR}/fontsource-ubuntu-mono-${_mono_version}.tgz")
if(NOT EXISTS "${_mono_pkg}")
    find_program(NPM_PROGRAM npm REQUIRED)
    message(STATUS "Fetching the Ubuntu Mono face (npm package @fontsource/ubuntu-mono@${_mono_version})")
    execute_process(
        COMMAND "${NPM_PROGRAM}" pack "@fontsource/ubuntu-mono@${_mono_version}" --silent
        WORKING_DIRECTORY "${TESSARO_FONT_DIR}"
        RESULT_VARIABLE _npm_result)
    if(NOT _npm_result EQUAL 0 OR NOT EXISTS "${_mono_pkg}")
        message(FATAL_ERROR "npm pack @fontsource/ubuntu-mono@${_mono_version} failed (${_npm_result})")
    endif()
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
foreach(subset latin latin-ext)
    set(_ttf "${TESSARO_FONT_DIR}/UbuntuMono-${subset}.ttf")
    if(NOT EXISTS "${_ttf}")
        file(ARCHIVE_EXTRACT INPUT "${_mono_pkg}" DESTINATION "${TESSARO_FONT_DIR}/pkg"
             PATTERNS "package/files/ubuntu-mono-${subset}-400-normal.woff")
        execute_process(
            COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/scripts/woff-to-ttf.py"
                    "${TESSARO_FONT_DIR}/pkg/package/files/ubuntu-mono-${subset}-400-normal.woff" "${_ttf}"
            RESULT_VARIABLE _conv_result)
        if(NOT _conv_result EQUAL 0)
            message(FATAL_ERROR "Could not unwrap the Ubuntu Mono ${subset} face")
        endif()
    endif()
    list(APPEND TESSARO_FONT_FILES "${_ttf}")
endforeach()
