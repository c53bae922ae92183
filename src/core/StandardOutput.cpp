#include "StandardOutput.h"

#include <QString>

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#endif

StandardOutput::StandardOutput() {
    // By descriptor, not through stdout's FILE*: the C library buffers that in blocks
    // whenever output goes to a pipe or a file, and a tool's lines would then arrive
    // late, or be lost with the process.
    open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
#ifdef Q_OS_WIN
    // Bytes written to a console are read in its code page, which is never UTF-8 by
    // default: a console takes the text as UTF-16 instead.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fileno(stdout)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode))
        m_console = handle;
#endif
}

void StandardOutput::writeTextLine(const QString &line) {
#ifdef Q_OS_WIN
    if (m_console) {
        const QString text = line + QLatin1Char('\n');
        DWORD written = 0;
        WriteConsoleW(static_cast<HANDLE>(m_console), text.utf16(), DWORD(text.size()), &written, nullptr);
        return;
    }
    write(line.toUtf8());
#else
    write(line.toLocal8Bit());
#endif
    write("\n", 1);
}

void writeLine(QIODevice *out, const QString &line) {
    if (!out)
        return;
    if (auto *standardOutput = dynamic_cast<StandardOutput *>(out)) {
        standardOutput->writeTextLine(line);
        return;
    }
    out->write(line.toLocal8Bit());
    out->write("\n", 1);
}
