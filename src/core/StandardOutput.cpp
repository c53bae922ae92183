#include "StandardOutput.h"

#include <QString>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <unistd.h>
#endif

namespace {
QByteArray droppedNote(quint64 lines) {
    return QStringLiteral("(%1 lines of diagnostics were dropped: standard output was not being read)\n")
        .arg(lines)
        .toUtf8();
}
} // namespace

struct StandardOutput::Writer {
    struct Piece {
        QByteArray bytes;
        bool console = false; ///< UTF-16 for a Windows console, else bytes as they go.
    };

    explicit Writer(int descriptor)
        : descriptor(descriptor) {
#ifdef Q_OS_WIN
        handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
        DWORD mode = 0;
        console = handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
#endif
    }

    /// Writes all of `piece`; false when the receiving end refuses it.
    bool put(const Piece &piece) {
#ifdef Q_OS_WIN
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        if (piece.console) {
            DWORD written = 0;
            return WriteConsoleW(handle, piece.bytes.constData(), DWORD(piece.bytes.size() / 2), &written, nullptr);
        }
        qsizetype done = 0;
        while (done < piece.bytes.size()) {
            DWORD written = 0;
            if (!WriteFile(handle, piece.bytes.constData() + done, DWORD(piece.bytes.size() - done), &written,
                           nullptr))
                return false;
            done += written;
        }
        return true;
#else
        qsizetype done = 0;
        while (done < piece.bytes.size()) {
            const ssize_t written = ::write(descriptor, piece.bytes.constData() + done, size_t(piece.bytes.size() - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            done += written;
        }
        return true;
#endif
    }

    Piece noteFor(quint64 lines) const {
        const QByteArray note = droppedNote(lines);
#ifdef Q_OS_WIN
        if (console) {
            const QString text = QString::fromUtf8(note);
            return {QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2), true};
        }
#endif
        return {note, false};
    }

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return !queue.empty() || stopping; });
            if (queue.empty()) {
                if (dropped > 0) {
                    const Piece note = noteFor(dropped);
                    dropped = 0;
                    lock.unlock();
                    put(note);
                    lock.lock();
                }
                break;
            }
            Piece piece = std::move(queue.front());
            queue.pop_front();
            writing = true;
            lock.unlock();
            const bool written = put(piece);
            lock.lock();
            writing = false;
            queued -= piece.bytes.size();
            if (written && dropped > 0) {
                const Piece note = noteFor(dropped);
                dropped = 0;
                lock.unlock();
                put(note);
                lock.lock();
            }
            changed.notify_all();
        }
        finished = true;
        changed.notify_all();
    }

    void add(Piece piece) {
        {
            std::lock_guard lock(mutex);
            if (!queue.empty() && queued + piece.bytes.size() > queueLimit) {
                // A console piece is one line; other writes count their line feeds.
                dropped += piece.console ? 1 : quint64(std::max<qsizetype>(1, piece.bytes.count('\n')));
                return;
            }
            queued += piece.bytes.size();
            queue.push_back(std::move(piece));
        }
        changed.notify_all();
    }

    const int descriptor;
#ifdef Q_OS_WIN
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool console = false;
#endif
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Piece> queue;
    qsizetype queued = 0;
    quint64 dropped = 0;
    bool writing = false;
    bool stopping = false;
    bool finished = false;
};

StandardOutput::StandardOutput()
    : StandardOutput(fileno(stdout)) {}

StandardOutput::StandardOutput(int descriptor)
    : m_writer(std::make_shared<Writer>(descriptor)) {
    // By descriptor, not through stdout's FILE*: the C library buffers that in blocks
    // whenever output goes to a pipe or a file, and a tool's lines would then arrive
    // late, or be lost with the process. The device is open for its callers; the
    // writer thread does the writing.
    open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
    std::thread([writer = m_writer] { writer->run(); }).detach();
}

StandardOutput::~StandardOutput() {
    Writer &writer = *m_writer;
    std::unique_lock lock(writer.mutex);
    writer.stopping = true;
    writer.changed.notify_all();
    // A reader that never reads must not keep the program from ending; the thread
    // shares the queue, so it may go on alone until the process ends.
    if (!writer.changed.wait_for(lock, std::chrono::seconds(2), [&writer] { return writer.finished; })) {
        const quint64 unwritten = writer.dropped + quint64(writer.queue.size());
        lock.unlock();
        std::fprintf(stderr, "%llu diagnostic lines were not written: standard output was not being read\n",
                     static_cast<unsigned long long>(unwritten));
        std::fflush(stderr);
    }
}

bool StandardOutput::waitUntilWritten(QDeadlineTimer deadline) {
    Writer &writer = *m_writer;
    std::unique_lock lock(writer.mutex);
    const auto written = [&writer] { return (writer.queue.empty() && !writer.writing) || writer.finished; };
    while (!written()) {
        if (deadline.hasExpired())
            return false;
        writer.changed.wait_for(lock, std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime())));
    }
    return true;
}

quint64 StandardOutput::droppedLines() const {
    std::lock_guard lock(m_writer->mutex);
    return m_writer->dropped;
}

qint64 StandardOutput::writeData(const char *data, qint64 size) {
    enqueue(QByteArray(data, size), false);
    return size; // dropped or not, the caller goes on
}

void StandardOutput::enqueue(QByteArray bytes, bool console) {
    m_writer->add({std::move(bytes), console});
}

void StandardOutput::writeTextLine(const QString &line) {
#ifdef Q_OS_WIN
    // Bytes written to a console are read in its code page, which is never UTF-8 by
    // default: a console takes the text as UTF-16 instead.
    if (m_writer->console) {
        const QString text = line + QLatin1Char('\n');
        enqueue(QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2), true);
        return;
    }
    enqueue(line.toUtf8() + '\n', false);
#else
    enqueue(line.toLocal8Bit() + '\n', false);
#endif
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
