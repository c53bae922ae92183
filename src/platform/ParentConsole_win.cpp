#include "ParentConsole.h"

#include <cstdio>
#include <windows.h>

namespace {
// A redirection (tessaro-tools.exe > log.txt, or a pipe) hands the program a file or
// pipe as standard output, which the C library already writes to; so does a console
// the program already has.
bool standardOutputIsUsable() {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE)
        return false;
    switch (GetFileType(output)) {
    case FILE_TYPE_DISK:
    case FILE_TYPE_PIPE:
        return true;
    case FILE_TYPE_CHAR: {
        DWORD mode = 0;
        return GetConsoleMode(output, &mode) != FALSE;
    }
    default:
        return false;
    }
}
} // namespace

bool attachStandardOutputToParentConsole() {
    if (standardOutputIsUsable())
        return false;
    // Started from Explorer or the Start menu: there is no console to attach to.
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    FILE *reopened = nullptr;
    return freopen_s(&reopened, "CONOUT$", "w", stdout) == 0;
}
