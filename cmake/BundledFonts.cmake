# Gathers the three faces the program bundles into its resources:
# Roboto and the Material icon font from Debian's font packages, Ubuntu Mono from
# its npm package (published as WOFF only, so it is unwrapped to a TTF here).
# Everything happens at configure time and is cached in the build tree.
# Where the files come from are cache variables with Debian's paths as defaults, so
# a Windows build (or an offline one) can point them elsewhere.

set(TESSARO_ROBOTO_DIR "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF" CACHE PATH
    "Folder with Roboto-Light/Regular/Medium/Bold/Black.ttf (Debian: fonts-roboto-unhinted)")
set(TESSARO_MATERIAL_ICONS_FONT
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf" CACHE FILEPATH
    "MaterialIcons-Regular.ttf (Debian: fonts-material-design-icons-iconfont)")
set(TESSARO_UBUNTU_MONO_PACKAGE "" CACHE FILEPATH
    "The @fontsource/ubuntu-mono 5.3.0 npm tarball; empty: fetched with npm pack at configure time")

set(TESSARO_FONT_DIR "${CMAKE_BINARY_DIR}/bundled-fonts")
file(MAKE_DIRECTORY "${TESSARO_FONT_DIR}")

set(_roboto_dir "${TESSARO_ROBOTO_DIR}")
set(_material "${TESSARO_MATERIAL_ICONS_FONT}")
set(TESSARO_FONT_FILES "")
foreach(face Light Regular Medium Bold Black)
    set(_src "${_roboto_dir}/Roboto-${face}.ttf")
    if(NOT EXISTS "${_src}")
        message(FATAL_ERROR "Missing ${_src}: install the fonts-roboto package (scripts/install-deps.sh) "
                            "or set TESSARO_ROBOTO_DIR")
    endif()
    configure_file("${_src}" "${TESSARO_FONT_DIR}/Roboto-${face}.ttf" COPYONLY)
    list(APPEND TESSARO_FONT_FILES "${TESSARO_FONT_DIR}/Roboto-${face}.ttf")
endforeach()
if(NOT EXISTS "${_material}")
    message(FATAL_ERROR "Missing ${_material}: install fonts-material-design-icons-iconfont (scripts/install-deps.sh) "
                        "or set TESSARO_MATERIAL_ICONS_FONT")
endif()
configure_file("${_material}" "${TESSARO_FONT_DIR}/MaterialIcons-Regular.ttf" COPYONLY)
list(APPEND TESSARO_FONT_FILES "${TESSARO_FONT_DIR}/MaterialIcons-Regular.ttf")

set(_mono_version 5.3.0)
if(TESSARO_UBUNTU_MONO_PACKAGE)
    set(_mono_pkg "${TESSARO_UBUNTU_MONO_PACKAGE}")
else()
    set(_mono_pkg "${TESSARO_FONT_DIR}/fontsource-ubuntu-mono-${_mono_version}.tgz")
endif()
if(NOT EXISTS "${_mono_pkg}")
    if(TESSARO_UBUNTU_MONO_PACKAGE)
        message(FATAL_ERROR "TESSARO_UBUNTU_MONO_PACKAGE names a missing file: ${_mono_pkg}")
    endif()
    # npm.cmd first: Node.js for Windows also ships an extensionless npm shell script,
    # which Windows cannot run.
    find_program(NPM_PROGRAM NAMES npm.cmd npm REQUIRED)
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
# The package splits the face by script into files that share one family and style. Qt
# draws with one face per family and style, whichever of them it took last, so the
# Latin-extended file would hide the Latin one and hand every ordinary letter to some
# other font. The Latin one has every character the flashing tool prints (and
# Latin-1); a rarer letter in a path falls back to the system's monospace face.
foreach(subset latin)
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
