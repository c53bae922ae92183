// Holds a file as a virus scanner does just after a new executable appears: open
// without sharing anything, so that no other program can start, replace or read it.
// Arguments: the file, and how many milliseconds to hold it. Prints "held" once it does.
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#include <windows.h>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3)
        return 2;
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t *>(arguments.at(1).utf16()), GENERIC_READ, 0,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    Sleep(DWORD(arguments.at(2).toUInt()));
    CloseHandle(file);
    return 0;
}
