// The program's window with a run of the flashing tool going, ended the ways the
// system ends a program: it answers the stop signals as the program's main() does,
// and it can be killed outright. Against the stand-in world (tests/support).
//
//     stop_signal_host SCRATCH_DIR
//
// Prints "ready" once the tool runs and waits; the tool writes its process id to
// SCRATCH_DIR/tool.pid and, when asked to end, creates SCRATCH_DIR/asked to end.
#include "ProgramStart.h"
#include "StopSignals.h"
#include "WindowSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

#include <cstdio>

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: stop_signal_host SCRATCH_DIR\n");
        return 2;
    }
    prepareApplication();
    const QDir scratch(QString::fromLocal8Bit(argv[1]));

    WindowSession session;
    if (!session.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(session.error()));
        return 2;
    }
    const bool scripted = session.world().setToolScript({
        QStringLiteral("pid ") + scratch.filePath(QStringLiteral("tool.pid")),
        QStringLiteral("on-terminate ") + scratch.filePath(QStringLiteral("asked to end")),
        QStringLiteral("out Waiting for the board"),
        QStringLiteral("await ") + scratch.filePath(QStringLiteral("never")),
    });
    if (!scripted || !session.choosePort() || !session.start()) {
        std::fprintf(stderr, "the run did not start\n");
        return 2;
    }
    const QDeadlineTimer deadline(WindowSession::runTimeoutMs);
    while (!session.consoleLines().contains(QStringLiteral("Waiting for the board")) && !deadline.hasExpired())
        QTest::qWait(20);
    if (deadline.hasExpired()) {
        std::fprintf(stderr, "the tool never got to wait\n");
        return 2;
    }

    // As in main().
    closeOnStopSignals(session.window());
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
