#include "ProcessRunner.h"

#ifdef Q_OS_WIN
#include "ChildProcessJob.h"
#endif

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

ProcessRunner::ProcessRunner(OutputSink sink, QObject *parent)
    : QObject(parent)
    , m_sink(std::move(sink)) {
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Standard input is closed so the child never waits on it.
    m_process.setStandardInputFile(QProcess::nullDevice());

#ifdef Q_OS_WIN
    // The child is created suspended and only runs once it is in the program's job (see
    // run()); what QProcess fills in at creation is kept for that.
    m_process.setCreateProcessArgumentsModifier([this](QProcess::CreateProcessArguments *arguments) {
        arguments->flags |= suspendedCreationFlag();
        m_created = arguments->processInformation;
    });
#elif defined(Q_OS_LINUX)
    // The child is asked to end when this program ends in any way, a kill or a crash
    // included, so that no tool goes on talking to the board with nobody watching. A
    // terminate signal rather than a kill: a packed tool's starter passes it on to the
    // real program it unpacked, which a kill of the starter would leave running.
    const pid_t program = ::getpid();
    m_process.setChildProcessModifier([program] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // This program may have ended between the fork and the line above; then no
        // signal will ever come, and the child must not go on.
        if (::getppid() != program)
            ::_exit(127);
    });
#endif

    connect(&m_process, &QProcess::readyReadStandardOutput, this, &ProcessRunner::forwardOutput);
    // Drained as it comes, so that a chatty child never stalls on a full pipe.
    connect(&m_process, &QProcess::readyReadStandardError, this, &ProcessRunner::keepStandardError);
    connect(&m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        forwardOutput();
        keepStandardError();
        // After a crash Qt's exit code holds what the system reported in its place.
        report({status == QProcess::CrashExit ? ProcessEnd::Kind::Crashed : ProcessEnd::Kind::Exited,
                exitCode, status == QProcess::CrashExit ? m_process.errorString() : QString(),
                m_standardError});
    });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Every other error is followed by finished(), which reports the run.
        if (error == QProcess::FailedToStart)
            report({ProcessEnd::Kind::FailedToStart, -1, m_process.errorString(), {}});
    });
}

ProcessRunner::~ProcessRunner() {
    m_process.disconnect(this);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void ProcessRunner::run(const QString &program, const QStringList &arguments) {
    m_reported = false;
    m_standardError.clear();
#ifdef Q_OS_WIN
    m_created = nullptr;
#endif
    m_process.start(program, arguments, QIODevice::ReadOnly);
#ifdef Q_OS_WIN
    // start() has created the child, suspended; it joins the job before its first
    // instruction, so whatever it starts (a packed tool unpacks itself, then starts
    // its real program) is in the job as well.
    if (m_created && m_process.state() != QProcess::NotRunning)
        tieSuspendedChildToThisProgram(m_created);
    m_created = nullptr;
#endif
}

void ProcessRunner::kill() {
    if (m_process.state() == QProcess::NotRunning)
        return;
#ifdef Q_OS_WIN
    // terminate() only posts a close request to the child's windows, which a console
    // tool does not have; ending the process is the one signal Windows gives it.
    m_process.kill();
#else
    // A terminate signal lets the tool release the serial port and tidy up.
    m_process.terminate();
#endif
}

void ProcessRunner::requestStop() {
    m_process.disconnect(this);
    // On Windows this ends the tool: a console tool never sees the close request
    // terminate() posts, and asking would only make the window wait out the grace.
    kill();
}

void ProcessRunner::completeStop(QDeadlineTimer deadline) {
    if (m_process.state() == QProcess::NotRunning)
        return;
    const qint64 left = deadline.remainingTime();
    if (left != 0 && m_process.waitForFinished(left < 0 ? -1 : int(left)))
        return;
    m_process.kill();
    m_process.waitForFinished(-1);
}

void ProcessRunner::forwardOutput() {
    const QByteArray bytes = m_process.readAllStandardOutput();
    if (!bytes.isEmpty() && m_sink)
        m_sink(bytes);
}

void ProcessRunner::keepStandardError() {
    m_standardError += m_process.readAllStandardError();
    if (m_standardError.size() <= standardErrorLimit)
        return;
    // Cut at a line break, so that the first line kept is a whole one.
    qsizetype cut = m_standardError.size() - standardErrorLimit;
    const qsizetype lineEnd = m_standardError.indexOf('\n', cut);
    if (lineEnd >= 0)
        cut = lineEnd + 1;
    m_standardError.remove(0, cut);
}

void ProcessRunner::report(const ProcessEnd &end) {
    if (m_reported)
        return;
    m_reported = true;
    emit finished(end);
}
