#include "HeldFile.h"

#ifdef Q_OS_WIN
#include <windows.h>

bool isHeldByAnotherProgram(const QString &path) {
    // Opened as the system opens a program it starts: to read and run it, sharing
    // reading and deletion. A program that holds the file without sharing those makes
    // this fail as it made the start fail.
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ | GENERIC_EXECUTE,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}
#else
bool isHeldByAnotherProgram(const QString &) {
    return false;
}
#endif
