#pragma once

#include <QDeadlineTimer>
#include <QFile>

#include <memory>

class QString;

/// The process's standard output as a QIODevice, for diagnostic lines. Writing never
/// waits for the reader: each write is queued for a writer thread of its own, which
/// passes it on at once (nothing is held back in blocks). A reader that stops reading
/// (a pipe nobody drains) holds up only that thread; once the queue holds
/// queueLimit bytes, further writes are dropped and counted, and the count is written
/// as one line when writing works again, or on standard error at exit. A reader that
/// goes away ends nothing: what cannot be written then is counted on standard error at
/// exit.
class StandardOutput : public QFile {
public:
    /// The most the queue holds; a single write larger than that is taken while the
    /// queue is empty.
    static constexpr qsizetype queueLimit = 4 * 1024 * 1024;

    StandardOutput();
    /// Writes to `descriptor` instead of the process's standard output (it stays open).
    explicit StandardOutput(int descriptor);
    /// Waits up to two seconds for what is queued, then leaves a writer that is still
    /// held up to the end of the process.
    ~StandardOutput() override;

    /// One line as the receiving end reads text: a Windows console is handed the
    /// characters themselves; a pipe or a file on Windows gets UTF-8, and on other
    /// systems the locale's encoding.
    void writeTextLine(const QString &line);

    /// Returns once everything queued so far has been written, or false at the deadline.
    bool waitUntilWritten(QDeadlineTimer deadline);
    /// Lines dropped since the last note about them was written.
    quint64 droppedLines() const;

    struct Writer;

protected:
    qint64 writeData(const char *data, qint64 size) override;

private:
    void enqueue(QByteArray bytes, bool console);

    std::shared_ptr<Writer> m_writer;
};

class QIODevice;

/// Writes one diagnostic line (the text and a line feed) to `out`; nothing when it is null.
void writeLine(QIODevice *out, const QString &line);
