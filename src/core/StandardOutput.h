#pragma once

#include <QFile>

class QString;

/// The process's standard output as a QIODevice, unbuffered, so that every
/// diagnostic line appears as it is written.
class StandardOutput : public QFile {
public:
    StandardOutput();

    /// One line as the receiving end reads text: a Windows console is handed the
    /// characters themselves; a pipe or a file on Windows gets UTF-8, and on other
    /// systems the locale's encoding.
    void writeTextLine(const QString &line);

private:
#ifdef Q_OS_WIN
    void *m_console = nullptr; ///< The console's handle when standard output is one.
#endif
};

class QIODevice;

/// Writes one diagnostic line (the text and a line feed) to `out`; nothing when it is null.
void writeLine(QIODevice *out, const QString &line);
