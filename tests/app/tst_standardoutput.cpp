#include "StandardOutput.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <string>
#else
#include <unistd.h>
#endif

namespace {
// The few descriptor calls the test needs, under the names each C library gives them.
#ifdef _WIN32
int duplicate(int fd) {
    return _dup(fd);
}
bool duplicateOnto(int fd, int target) {
    return _dup2(fd, target) == 0;
}
void closeDescriptor(int fd) {
    _close(fd);
}
int createForWriting(const QByteArray &path) {
    return _open(path.constData(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
}
#else
int duplicate(int fd) {
    return dup(fd);
}
bool duplicateOnto(int fd, int target) {
    return dup2(fd, target) == target;
}
void closeDescriptor(int fd) {
    close(fd);
}
int createForWriting(const QByteArray &path) {
    return open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
}
#endif
} // namespace

// Diagnostic and tool lines must leave the process as they are written, also when
// standard output is a file or a pipe (a log collector, a terminal multiplexer, a service),
// where the C library would hold them back in blocks.
class TestStandardOutput : public QObject {
    Q_OBJECT

private slots:
    // A file or a pipe gets UTF-8 (the tests run in a UTF-8 locale elsewhere).
    void linesLeaveTheProcessAtOnce_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("plain") << QStringLiteral("Chip erase completed") << QByteArray("Chip erase completed\n");
        QTest::newRow("beyond ASCII") << QStringLiteral(u"Port COM3 – Grüße ✓")
                                      << QByteArray("Port COM3 \xe2\x80\x93 Gr\xc3\xbc\xc3\x9f" "e \xe2\x9c\x93\n");
    }
    void linesLeaveTheProcessAtOnce() {
        QFETCH(QString, line);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("stdout.txt"));

        std::fflush(stdout);
        const int stdoutFd = fileno(stdout);
        const int savedStdout = duplicate(stdoutFd);
        QVERIFY(savedStdout >= 0);
        const int file = createForWriting(QFile::encodeName(path));
        QVERIFY(file >= 0);
        QVERIFY(duplicateOnto(file, stdoutFd));

        QByteArray arrived;
        {
            StandardOutput out;
            writeLine(&out, line);
            QVERIFY(out.waitUntilWritten(QDeadlineTimer(30'000)));
            QFile written(path);
            if (written.open(QIODevice::ReadOnly))
                arrived = written.readAll();
        }

        std::fflush(stdout);
        duplicateOnto(savedStdout, stdoutFd);
        closeDescriptor(savedStdout);
        closeDescriptor(file);
        QVERIFY2(!arrived.isEmpty(), "the line stayed in a buffer");
        QCOMPARE(arrived, bytes);
    }

    // Standard output piped to a reader that stops reading: writing returns at once
    // all the same. What the queue cannot take is dropped and counted, and once the
    // reader reads again it gets what was queued, then one line with the count.
    void aReaderThatStopsReadingHoldsUpNoWriter() {
#ifdef Q_OS_UNIX
        int ends[2];
        QCOMPARE(pipe(ends), 0);
        const int readEnd = ends[0];
        const int writeEnd = ends[1];
        // Far more than the pipe (64 KiB) and the queue hold.
        constexpr int lineCount = 10'000;
        const QString line(1023, QLatin1Char('x'));
        static_assert(lineCount * 1024 > 2 * StandardOutput::queueLimit);

        std::mutex mutex;
        std::condition_variable done;
        bool written = false;
        // Should the writes block, the reader goes away: the next write then ends the
        // test with SIGPIPE instead of leaving it hanging.
        std::thread guard([&] {
            std::unique_lock lock(mutex);
            if (!done.wait_for(lock, std::chrono::seconds(120), [&] { return written; }))
                close(readEnd);
        });
        {
            StandardOutput out(writeEnd);
            for (int i = 0; i < lineCount; ++i)
                writeLine(&out, line);
            {
                std::lock_guard lock(mutex);
                written = true;
            }
            done.notify_all();
            guard.join();
            const quint64 dropped = out.droppedLines();
            QVERIFY2(dropped > 0, "nothing was dropped, so the queue is unbounded");

            // The reader reads again.
            QCOMPARE(fcntl(readEnd, F_SETFL, fcntl(readEnd, F_GETFL) | O_NONBLOCK), 0);
            QByteArray arrived;
            char buffer[65536];
            for (;;) {
                const ssize_t n = read(readEnd, buffer, sizeof buffer);
                if (n > 0) {
                    arrived.append(buffer, n);
                    continue;
                }
                if (!out.waitUntilWritten(QDeadlineTimer(20)))
                    continue; // the writer has more: read on
                const ssize_t last = read(readEnd, buffer, sizeof buffer);
                if (last <= 0)
                    break;
                arrived.append(buffer, last);
            }
            QList<QByteArray> received = arrived.split('\n');
            QCOMPARE(received.takeLast(), QByteArray());
            // One note for each gap, where the gap was: a writer that starts late on a
            // busy machine can find room again between two runs of drops.
            static const QRegularExpression notePattern(
                QStringLiteral("^\\((\\d+) lines of diagnostics were dropped: standard output was not being read\\)$"));
            quint64 told = 0;
            quint64 lines = 0;
            for (const QByteArray &got : received) {
                const QRegularExpressionMatch note = notePattern.match(QString::fromLatin1(got));
                if (note.hasMatch())
                    told += note.captured(1).toULongLong();
                else if (got == line.toLatin1())
                    ++lines;
                else
                    QFAIL(qPrintable("an unexpected line: " + QString::fromLatin1(got.left(200))));
            }
            QVERIFY2(told >= dropped, "the lines dropped when the writing stopped were not all told");
            QVERIFY(notePattern.match(QString::fromLatin1(received.constLast())).hasMatch());
            QCOMPARE(lines + told, quint64(lineCount));
            QCOMPARE(out.droppedLines(), quint64(0));
        }
        close(readEnd);
        close(writeEnd);
#else
        QSKIP("a pipe's reader is played with POSIX calls");
#endif
    }

    // At the end of the program: a reader that went away (every write refused), or one
    // that never read (the queue never drained), ends neither the program nor its end;
    // standard error then says how many lines standard output did not get.
    void theEndSaysWhatWasNotWritten_data() {
        QTest::addColumn<bool>("readerGone");
        QTest::newRow("the reader went away") << true;
        QTest::newRow("the reader never read") << false;
    }
    void theEndSaysWhatWasNotWritten() {
#ifdef Q_OS_UNIX
        QFETCH(bool, readerGone);
        int ends[2];
        QCOMPARE(pipe(ends), 0);
        if (readerGone)
            close(ends[0]);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("stderr.txt"));
        std::fflush(stderr);
        const int savedStderr = duplicate(fileno(stderr));
        const int file = createForWriting(QFile::encodeName(path));
        QVERIFY(file >= 0);
        QVERIFY(duplicateOnto(file, fileno(stderr)));
        {
            StandardOutput out(ends[1]);
            const QString line(1023, QLatin1Char('x'));
            const int lineCount = readerGone ? 10 : 10'000;
            for (int i = 0; i < lineCount; ++i)
                writeLine(&out, line);
            if (readerGone)
                QVERIFY(out.waitUntilWritten(QDeadlineTimer(30'000)));
        }
        std::fflush(stderr);
        duplicateOnto(savedStderr, fileno(stderr));
        closeDescriptor(savedStderr);
        closeDescriptor(file);
        // A writer still held up by the silent reader finds it gone and ends.
        if (!readerGone)
            close(ends[0]);
        close(ends[1]);

        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        static const QRegularExpression note(
            QStringLiteral("^(\\d+) diagnostic lines were not written: standard output was not being read\n$"));
        const QString said = QString::fromUtf8(written.readAll());
        const QRegularExpressionMatch match = note.match(said);
        QVERIFY2(match.hasMatch(), qPrintable(said));
        if (readerGone)
            QCOMPARE(match.captured(1).toInt(), 10);
        else
            QVERIFY(match.captured(1).toInt() > 5000); // a pipe holds 64 lines of these, the queue some 4,000
#else
        QSKIP("a pipe's reader is played with POSIX calls");
#endif
    }

    // A Windows console reads bytes in its own code page, never UTF-8 by default: the
    // line must reach it as characters.
    void aConsoleGetsTheCharactersThemselves() {
#ifdef _WIN32
        const QString line = QStringLiteral(u"Grüße ✓ – COM3");
        if (!GetConsoleWindow() && !AllocConsole())
            QSKIP("no console can be made for this process");
        const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr);
        QVERIFY(console != INVALID_HANDLE_VALUE);
        CONSOLE_SCREEN_BUFFER_INFO before{};
        QVERIFY(GetConsoleScreenBufferInfo(console, &before));
        const int consoleFd = _open_osfhandle(reinterpret_cast<intptr_t>(console), 0);
        QVERIFY(consoleFd >= 0);

        std::fflush(stdout);
        const int stdoutFd = fileno(stdout);
        const int savedStdout = duplicate(stdoutFd);
        QVERIFY(duplicateOnto(consoleFd, stdoutFd));
        {
            StandardOutput out;
            writeLine(&out, line);
        }
        duplicateOnto(savedStdout, stdoutFd);
        closeDescriptor(savedStdout);

        std::wstring shown(size_t(line.size()), L' ');
        DWORD read = 0;
        QVERIFY(ReadConsoleOutputCharacterW(console, shown.data(), DWORD(shown.size()), before.dwCursorPosition, &read));
        closeDescriptor(consoleFd);
        QCOMPARE(QString::fromStdWString(shown.substr(0, read)), line);
#else
        QSKIP("only Windows consoles read bytes in a code page of their own");
#endif
    }
};

QTEST_GUILESS_MAIN(TestStandardOutput)
#include "tst_standardoutput.moc"
