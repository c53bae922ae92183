#include "StandardOutput.h"

#include <cstdio>

StandardOutput::StandardOutput() {
    // By descriptor, not through stdout's FILE*: the C library buffers that in blocks
    // whenever output goes to a pipe or a file, and a tool's lines would then arrive
    // late, or be lost with the process.
    open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
}

void writeLine(QIODevice *out, const QString &line) {
    if (!out)
        return;
    out->write(line.toLocal8Bit());
    out->write("\n", 1);
}
