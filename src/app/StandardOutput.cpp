#include "app/StandardOutput.h"

#include <cstdio>

StandardOutput::StandardOutput()
{
    open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
}
