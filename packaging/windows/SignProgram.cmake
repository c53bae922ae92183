# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) once the files are staged and stripped, before
# makensis packs them: signs the program there, so the installer carries it signed. The
# uninstaller and the installer are signed by makensis itself (NSIS.template.in), with
# the same settings (sign-windows-file.sh), so one line here speaks for all three.
if("$ENV{TESSARO_SIGNING_PKCS12}" STREQUAL "")
    message(NOTICE "Not signed: tessaro-tools.exe, the uninstaller and the installer (no code-signing certificate given: TESSARO_SIGNING_PKCS12 is not set)")
    return()
endif()
execute_process(
    COMMAND "${CPACK_TESSARO_SIGN_SCRIPT}" "${CPACK_TEMPORARY_DIRECTORY}/bin/tessaro-tools.exe"
    RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "tessaro-tools.exe could not be signed: no installer was made")
endif()
