#pragma once

#include "ActionItem.h"
#include "Failure.h"
#include "FlasherProgress.h"
#include "LineCollector.h"
#include "StepServices.h"
#include "ToolScreen.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>

class ProcessRunner;
struct FlasherCommand;

/// One run of the flashing tool for "Erase Chip" or "Install Firmware": asks the serial
/// library to close the selected port, starts the tool, publishes and prints each of its output lines,
/// and decides the step's result from this run's lines and the tool's exit. A failed
/// run then shows what the tool wrote to its standard error and hands on one line that
/// says why it failed and, for a known cause in the tool's words, one line of what to do. It
/// deletes itself after calling the completion; its parent (the list's StepRuns) ends
/// it and its tool when it goes first.
class FlasherRun : public QObject {
    Q_OBJECT

public:
    enum class Kind { Erase, Install };

    /// Starts tried while another program holds the tool. On Windows a virus scanner
    /// opens a freshly saved executable for some seconds and nothing can start it
    /// meanwhile, so about five seconds are allowed for it to let go; elsewhere an
    /// open file never stops a start.
#ifdef Q_OS_WIN
    static constexpr int startAttempts = 21;
#else
    static constexpr int startAttempts = 1;
#endif
    static constexpr int startRetryInterval = 250; // ms

    /// The texts of which a successful run of each kind prints one. Erasing has two,
    /// since the tool's generations word the end of an erase differently.
    static QStringList markers(Kind kind);

    FlasherRun(Kind kind, const StepServices &services, const StepContext &context,
               ActionItem::Completion done, QObject *parent = nullptr);

    void start();
    /// For the end of the program: the run will not complete, and a running tool is
    /// asked to end.
    void abandon();
    /// After abandon(): waits for the tool until the deadline, then kills it, and
    /// returns once it is gone.
    void waitUntilEnded(QDeadlineTimer deadline);

private:
    void launch(const FlasherCommand &command);
    /// One raw line of the tool's standard output: printed, looked at for markers and progress.
    void takeLine(const QString &line);
    /// Shows the tool's standard error of this run, then fails the step with the failure
    /// and, when the tool's words tell a known cause, one line of advice (the runner
    /// writes both under the tool's lines).
    void fail(const Failure &failure, const QByteArray &standardError = {});
    void finish(StepOutcome outcome);
    /// Ends the step with an error the runner shows as one line.
    void endWithError(const QString &what);

    Kind m_kind;
    StepServices m_services;
    QString m_portName;
    QPointer<CommandLog> m_log;
    ActionItem::Completion m_done;
    /// How far the run is, from this run's lines only, and who is told.
    FlasherProgress m_progress;
    ProgressReport m_reportProgress;

    /// The tool's output cut into lines as it wrote them, escapes and all.
    LineCollector m_collector;
    /// The same output as a terminal shows it: what the log holds.
    ToolScreen m_screen;
    ProcessRunner *m_runner = nullptr;
    QString m_toolPath;
    /// Starts of the tool tried so far in this run.
    int m_startAttempts = 0;
    /// Only what the tool printed in this run counts: a marker left in the page's log
    /// by an earlier run must not pass for this one.
    QStringList m_runLines;
};
