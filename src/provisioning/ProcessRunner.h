#pragma once

#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

/// How one run of a child program ended, as ProcessRunner reports it.
struct ProcessEnd {
    enum class Kind { Exited, Crashed, FailedToStart };
    Kind kind = Kind::FailedToStart;
    /// For Kind::Exited the exit code. For Kind::Crashed what the system reports
    /// instead: the signal's number on Unix, the exception or termination code on Windows.
    int exitCode = -1;
    QString error; ///< What the system said, for Crashed and FailedToStart.
    /// What the child wrote to its standard error (the end of it, when it wrote more
    /// than ProcessRunner::standardErrorLimit bytes).
    QByteArray standardError;

    /// The child ran and exited with code 0.
    bool succeeded() const { return kind == Kind::Exited && exitCode == 0; }
};

/// Runs one child program with an argument list (never a command string, so no
/// argument can turn into another) and streams its standard output to a sink. The
/// child's standard error is kept apart (its last standardErrorLimit bytes) and
/// handed over with its end (ProcessEnd); nothing of the runner's own reaches the sink. One
/// runner serves one run.
class ProcessRunner : public QObject {
    Q_OBJECT

public:
    using OutputSink = std::function<void(QByteArrayView bytes)>;

    /// The most of the child's standard error a ProcessEnd carries: the end of it, where
    /// a tool that gives up says why.
    static constexpr qsizetype standardErrorLimit = 64 * 1024;

    explicit ProcessRunner(OutputSink sink, QObject *parent = nullptr);
    ~ProcessRunner() override;

    /// Starts the child in this program's working directory with its environment.
    /// finished() follows exactly once, after all of its standard output has reached the sink.
    void run(const QString &program, const QStringList &arguments);
    /// Sends the child a terminate signal if it still runs (on Windows, where console
    /// programs get none, ends it); with no child running it touches no process.
    void kill();
    /// The first half of an orderly end: asks a running child to end (a terminate
    /// signal; on Windows, where a console program can be sent none, ends it) and
    /// reports nothing more: no finished() follows.
    void requestStop();
    /// The second half: waits for the child until the deadline, then kills it, and
    /// returns once it is gone (so none is left behind, not even as a zombie).
    void completeStop(QDeadlineTimer deadline);
    /// The system's id of the running child; 0 when none runs.
    qint64 processId() const { return m_process.processId(); }

signals:
    void finished(const ProcessEnd &end);

private:
    void forwardOutput();
    void keepStandardError();
    void report(const ProcessEnd &end);

    OutputSink m_sink;
    QProcess m_process;
    QByteArray m_standardError;
    bool m_reported = false;
#ifdef Q_OS_WIN
    void *m_created = nullptr; ///< The PROCESS_INFORMATION of the child being started.
#endif
};
