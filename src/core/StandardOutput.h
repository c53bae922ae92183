#pragma once

#include <QFile>

/// The process's standard output as a QIODevice, unbuffered, so that every
/// diagnostic line appears as it is written.
class StandardOutput : public QFile {
public:
    StandardOutput();
};

class QIODevice;
class QString;

/// Writes one diagnostic line (the text and a line feed) to `out`; nothing when it is null.
void writeLine(QIODevice *out, const QString &line);
