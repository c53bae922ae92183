#include "FlasherRun.h"

#include "CommandLog.h"
#include "FlasherAdvice.h"
#include "FlasherCommand.h"
#include "HeldFile.h"
#include "PlatformDescription.h"
#include "PortSource.h"
#include "ProcessRunner.h"
#include "StandardOutput.h"
#include "SupportDirectory.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

#ifdef Q_OS_UNIX
#include <cstring>
#endif

QStringList FlasherRun::markers(Kind kind) {
    if (kind == Kind::Erase)
        return {QStringLiteral("Chip erase completed"), QStringLiteral("Flash memory erased successfully")};
    return {QStringLiteral("Hash of data verified")};
}

namespace {
QString quotedMarkers(FlasherRun::Kind kind) {
    QStringList quoted;
    for (const QString &marker : FlasherRun::markers(kind))
        quoted.append(QLatin1Char('"') + marker + QLatin1Char('"'));
    return quoted.join(QStringLiteral(" or "));
}

QString startCause(QString error) {
    // Qt on Unix puts the name of the call that failed first ("execvp: Permission
    // denied"; Qt 6.8 puts "Child process set up failed: " before that), which tells a
    // technician nothing.
    static const QRegularExpression call(QStringLiteral("^(child process set up failed: )?exec\\w*: "),
                                         QRegularExpression::CaseInsensitiveOption);
    error.remove(call);
    return causeFromSystemText(error);
}

QString crashCause(const ProcessEnd &end) {
#ifdef Q_OS_UNIX
    if (end.exitCode > 0)
        return QStringLiteral("was ended by signal %1 (%2)")
            .arg(end.exitCode)
            .arg(QString::fromLocal8Bit(strsignal(end.exitCode)));
#elif defined(Q_OS_WIN)
    if (end.exitCode != 0)
        return QStringLiteral("crashed or was ended (code 0x%1)")
            .arg(quint32(end.exitCode), 8, 16, QLatin1Char('0'));
#endif
    return QStringLiteral("crashed or was ended (%1)").arg(causeFromSystemText(end.error));
}

/// Whether a run succeeded, or why not: the step's rule applied to the tool's end and
/// whether one of its standard-output lines held a marker.
Result<void> judge(FlasherRun::Kind kind, const ProcessEnd &end, bool markerSeen, const QString &toolPath,
                   bool toolHeld) {
    using Kind = FlasherRun::Kind;
    // Erasing is judged by the marker alone (the tool may exit non-zero after a
    // completed erase); writing also needs a clean exit.
    if (markerSeen && (kind == Kind::Erase || end.succeeded()))
        return {};
    const QString tool = QStringLiteral("The flashing tool ");
    switch (end.kind) {
    case ProcessEnd::Kind::FailedToStart:
        return Failure{QStringLiteral("Could not start the flashing tool %1: %2%3")
                           .arg(toolPath, startCause(end.error),
                                toolHeld
                                    ? QStringLiteral("; another program, such as a virus scanner, probably "
                                                     "holds the file")
                                    : QString())};
    case ProcessEnd::Kind::Crashed:
        return Failure{tool + crashCause(end)};
    case ProcessEnd::Kind::Exited:
        break;
    }
    if (end.exitCode != 0)
        return Failure{tool + QStringLiteral("exited with code %1").arg(end.exitCode)};
    return Failure{tool + QStringLiteral("exited with code 0 but did not print %1").arg(quotedMarkers(kind))};
}
} // namespace

FlasherRun::FlasherRun(Kind kind, const StepServices &services, const StepContext &context,
                       ActionItem::Completion done, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_services(services)
    , m_portName(context.portName)
    , m_log(context.log)
    , m_done(std::move(done))
    , m_reportProgress(context.progress)
    , m_collector([this](const QString &line) { takeLine(line); })
    , m_screen(context.log) {}

void FlasherRun::start() {
    const Result<QString> directory = m_services.supportDirectory.locate();
    if (!directory.ok()) {
        fail(directory.failure());
        return;
    }
    if (m_portName.isEmpty()) {
        endWithError(QStringLiteral("No serial port is selected"));
        return;
    }
    // The tool needs the port to itself. The program never opens it, so this is only a
    // request to the serial library to close its handle; it releases nothing that the
    // library does not hold open, and a port held by another program stays held.
    const Result<bool, SerialError> closeRequested = m_services.portSource.closePortByName(m_portName);
    if (!closeRequested.ok()) {
        endWithError(closeRequested.failure().reason());
        return;
    }
    if (m_kind == Kind::Erase) {
        launch(FlasherCommand::erase(m_services.platform, directory.value(), m_portName));
        return;
    }
    // The figure weighs each image by the flash it takes, known before the tool says a word.
    QList<FlasherProgress::Image> images;
    for (const FirmwareImage &image : FlasherCommand::installedImages())
        images.append(
            {image.flashAddress,
             quint64(QFileInfo(m_services.platform.join(directory.value(), image.fileName)).size())});
    m_progress = FlasherProgress(images);
    launch(FlasherCommand::install(m_services.platform, directory.value(), m_portName));
}

void FlasherRun::launch(const FlasherCommand &command) {
    ++m_startAttempts;
    m_runner = new ProcessRunner(
        [this](QByteArrayView bytes) {
            m_collector.write(bytes);
            m_screen.write(bytes);
        },
        this);
    connect(m_runner, &ProcessRunner::finished, this, [this, command](const ProcessEnd &end) {
        const bool toolHeld =
            end.kind == ProcessEnd::Kind::FailedToStart && isHeldByAnotherProgram(command.program);
        if (toolHeld && m_startAttempts < startAttempts) {
            // Nothing of the tool ran: the next try starts afresh with a runner of its own.
            std::exchange(m_runner, nullptr)->deleteLater();
            QTimer::singleShot(startRetryInterval, this, [this, command] {
                if (m_done) // not abandoned meanwhile
                    launch(command);
            });
            return;
        }
        // The output has ended: a last line without a line break is still the tool's
        // last word and belongs in the log.
        m_collector.close();
        m_screen.close();
        const QStringList wanted = markers(m_kind);
        const bool markerSeen = std::any_of(m_runLines.cbegin(), m_runLines.cend(), [&wanted](const QString &line) {
            return std::any_of(wanted.cbegin(), wanted.cend(),
                               [&line](const QString &marker) { return line.contains(marker); });
        });
        if (const Result<void> judged = judge(m_kind, end, markerSeen, m_toolPath, toolHeld); !judged.ok())
            fail(judged.failure(), end.standardError);
        else
            finish(StepOutcome::success());
    });
    m_toolPath = command.program;
    m_runner->run(command.program, command.arguments);
}

void FlasherRun::abandon() {
    m_done = nullptr;
    if (m_runner)
        m_runner->requestStop();
}

void FlasherRun::waitUntilEnded(QDeadlineTimer deadline) {
    if (m_runner)
        m_runner->completeStop(deadline);
}

void FlasherRun::takeLine(const QString &line) {
    m_runLines.append(line);
    writeLine(&m_services.standardOutput, line);
    if (m_progress.take(line) && m_reportProgress)
        m_reportProgress(m_progress.percent());
}

void FlasherRun::fail(const Failure &failure, const QByteArray &standardError) {
    // Only now: a successful run keeps its standard error to itself, and markers are
    // looked for in standard output alone.
    LineCollector errorLines([this](const QString &line) { writeLine(&m_services.standardOutput, line); });
    errorLines.write(standardError);
    errorLines.close();
    const QStringList plainErrorLines = ToolScreen::plainLines(standardError);
    if (m_log) {
        for (const QString &line : plainErrorLines)
            m_log->publish(line);
    }
    // What the tool's words mean for the technician; nothing for words it does not know.
    const std::optional<QString> advice = FlasherAdvice::forRun(m_runLines + plainErrorLines, m_portName);
    finish(StepOutcome::failed(failure, advice.value_or(QString())));
}

void FlasherRun::endWithError(const QString &what) {
    finish(StepOutcome::error(what));
}

void FlasherRun::finish(StepOutcome outcome) {
    ActionItem::Completion done = std::move(m_done);
    m_done = nullptr;
    deleteLater();
    if (done)
        done(std::move(outcome));
}
