#pragma once

#include <QFile>

/// The process's standard output as a QIODevice, unbuffered, so that every
/// diagnostic line appears as it is written.
class StandardOutput : public QFile {
public:
    StandardOutput();
};
