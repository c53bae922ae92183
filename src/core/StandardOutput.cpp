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
#include <csignal>
#include <pthread.h>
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
        /// Not bytes but a gap: this many lines were dropped here.
        quint64 droppedHere = 0;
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
            return {QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2), true, 0};
        }
#endif
        return {note, false, 0};
    }

    /// Writes `piece` with the lock released; waiters see it as being written.
    bool putUnlocked(std::unique_lock<std::mutex> &lock, const Piece &piece) {
        writing = true;
        lock.unlock();
        const bool written = put(piece);
        lock.lock();
        writing = false;
        return written;
    }

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return !queue.empty() || stopping; });
            if (queue.empty())
                break;
            Piece piece = std::move(queue.front());
            queue.pop_front();
            if (piece.droppedHere > 0) {
                // Writing works again (what was queued before the gap is written): the
                // reader hears what it missed, where it missed it.
                dropped -= piece.droppedHere;
                if (!putUnlocked(lock, noteFor(piece.droppedHere)))
                    lost += piece.droppedHere;
            } else {
                if (!putUnlocked(lock, piece))
                    lost += linesIn(piece);
                queued -= piece.bytes.size();
            }
            changed.notify_all();
        }
        finished = true;
        changed.notify_all();
    }

    /// A console piece is one line; other writes count their line feeds.
    static quint64 linesIn(const Piece &piece) {
        return piece.console ? 1 : quint64(std::max<qsizetype>(1, piece.bytes.count('\n')));
    }

    void add(Piece piece) {
        {
            std::lock_guard lock(mutex);
            if (!queue.empty() && queued + piece.bytes.size() > queueLimit) {
                const quint64 lines = linesIn(piece);
                dropped += lines;
                if (queue.back().droppedHere == 0)
                    queue.push_back({{}, false, 0});
                queue.back().droppedHere += lines;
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
    quint64 dropped = 0; ///< Dropped for want of room, not yet told.
    quint64 lost = 0;    ///< Refused by the receiving end (a reader that went away).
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
    std::thread([writer = m_writer] {
#ifdef Q_OS_UNIX
        // A reader that has gone away makes a write fail here instead of ending the
        // program: the signal it raises goes to the writing thread, which blocks it.
        sigset_t brokenPipe;
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
#endif
        writer->run();
    }).detach();
}

StandardOutput::~StandardOutput() {
    Writer &writer = *m_writer;
    std::unique_lock lock(writer.mutex);
    writer.stopping = true;
    writer.changed.notify_all();
    // A reader that never reads must not keep the program from ending; the thread
    // shares the queue, so it may go on alone until the process ends.
    const bool finished = writer.changed.wait_for(lock, std::chrono::seconds(2), [&writer] { return writer.finished; });
    quint64 unwritten = writer.lost;
    if (!finished) {
        unwritten += writer.dropped;
        for (const Writer::Piece &piece : writer.queue)
            unwritten += piece.droppedHere > 0 ? 0 : Writer::linesIn(piece);
    }
    lock.unlock();
    if (unwritten > 0) {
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
    m_writer->add({std::move(bytes), console, 0});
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
