#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

/// Turns a child's output bytes into text lines: a line ends at every line feed and
/// every carriage return (so CR LF ends one line, and progress redrawn with CR gives a
/// line per update), empty lines are dropped, and each line is decoded as UTF-8, or in
/// the system's 8-bit encoding where it is not valid UTF-8. Bytes after the last line break wait for more data, or
/// for close().
class LineCollector {
public:
    using LineSink = std::function<void(const QString &line)>;

    explicit LineCollector(LineSink sink);

    /// Takes the next chunk of output; calls the sink once per line it completes.
    void write(QByteArrayView bytes);
    /// The output has ended: an unterminated last line, if any, is delivered too.
    void close();

    /// Bytes held back because no line break has followed them yet.
    QByteArray pending() const { return m_tail; }

    /// One line of a tool's output as text (see the class comment).
    static QString decodeToolText(QByteArrayView line);

private:
    void deliver(QByteArrayView line);

    LineSink m_sink;
    QByteArray m_tail;
};
