#include "app/StandardOutput.h"

#include <cstdio>

StandardOutput::StandardOutput()
{
    open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
}

void writeLine(QIODevice *out, const QString &line)
{
    if (!out)
        return;
    out->write(line.toLocal8Bit());
    out->write("\n", 1);
}
