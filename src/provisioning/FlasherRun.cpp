#include "FlasherRun.h"

#include "CommandLog.h"
#include "CompleteLater.h"
#include "FlasherCommand.h"
#include "PlatformDescription.h"
#include "PortSource.h"
#include "ProcessRunner.h"
#include "StandardOutput.h"
#include "SupportDirectory.h"

#include <algorithm>

QString FlasherRun::marker(Kind kind) {
    return kind == Kind::Erase ? QStringLiteral("Chip erase completed")
                               : QStringLiteral("Hash of data verified");
}

FlasherRun::FlasherRun(Kind kind, const StepServices &services, const StepContext &context,
                       ActionItem::Completion done, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_services(services)
    , m_portName(context.portName)
    , m_log(context.log)
    , m_done(std::move(done))
    , m_collector([this](const QString &line) { publish(line); }) {}

void FlasherRun::start() {
    const SupportDirectory::Lookup directory = m_services.supportDirectory.locate();
    if (!directory.ok()) {
        fail(directory.error);
        return;
    }
    if (m_portName.isEmpty()) {
        fail(QStringLiteral("No serial port is selected"));
        return;
    }
    // The tool needs the port to itself. The program never opens it, so this is only a
    // request to the serial library to close its handle; it releases nothing that the
    // library does not hold open, and a port held by another program stays held.
    const SerialResult<bool> closeRequested = m_services.portSource.closePortByName(m_portName);
    if (closeRequested.hasError()) {
        fail(closeRequested.error().displayText());
        return;
    }
    launch(m_kind == Kind::Erase ? FlasherCommand::erase(m_services.platform, directory.path, m_portName)
                                 : FlasherCommand::install(m_services.platform, directory.path, m_portName));
}

void FlasherRun::launch(const FlasherCommand &command) {
    m_runner = new ProcessRunner([this](QByteArrayView bytes) { m_collector.write(bytes); }, this);
    connect(m_runner, &ProcessRunner::finished, this, [this](const ProcessRunner::Result &result) {
        // The output has ended: a last line without a line break is still the tool's
        // last word and belongs in the log.
        m_collector.close();
        const bool markerSeen =
            std::any_of(m_runLines.cbegin(), m_runLines.cend(),
                        [this](const QString &line) { return line.contains(marker(m_kind)); });
        // Erasing is judged by the marker alone (the tool may exit non-zero after a
        // completed erase); writing also needs a clean exit.
        const bool ok = m_kind == Kind::Erase ? markerSeen : (result.succeeded() && markerSeen);
        finish(StepOutcome::fromBool(ok));
    });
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

void FlasherRun::publish(const QString &line) {
    m_runLines.append(line);
    if (m_log)
        m_log->publish(line);
    writeLine(&m_services.standardOutput, line);
}

void FlasherRun::fail(const QString &what) {
    finish(StepOutcome::error(what));
}

void FlasherRun::finish(StepOutcome outcome) {
    ActionItem::Completion done = std::move(m_done);
    m_done = nullptr;
    deleteLater();
    // Deferred, because a tool that cannot start may be reported while start() runs.
    if (done)
        completeLater(std::move(done), std::move(outcome));
}
