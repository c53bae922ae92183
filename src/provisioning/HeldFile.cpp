#include "HeldFile.h"

#ifdef Q_OS_WIN
#include "WindowsFiles.h"

bool isHeldByAnotherProgram(const QString &path) {
    // A program that holds the file without sharing what a start needs makes this
    // open fail as it made the start fail.
    return meansHeldByAnotherProgram(openAsForAStart(reinterpret_cast<const wchar_t *>(path.utf16())));
}
#else
bool isHeldByAnotherProgram(const QString &) {
    return false;
}
#endif
