// Holds a file as a virus scanner does just after a new executable appears: open, on
// Windows without sharing anything, so that no other program can start, replace or
// read it meanwhile. Elsewhere an open file keeps no program from anything, and it is
// only held open. Arguments: the file, and how many milliseconds to hold it. Prints
// "held" once it does.
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QThread>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3)
        return 2;
#ifdef Q_OS_WIN
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t *>(arguments.at(1).utf16()), GENERIC_READ, 0,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
#else
    QFile file(arguments.at(1));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
#endif
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    QThread::msleep(arguments.at(2).toULong());
#ifdef Q_OS_WIN
    CloseHandle(file);
#endif
    return 0;
}
