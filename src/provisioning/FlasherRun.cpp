#include "provisioning/FlasherRun.h"

#include "app/Services.h"
#include "provisioning/CompleteLater.h"
#include "provisioning/FlasherCommand.h"
#include "provisioning/PlatformDescription.h"
#include "provisioning/ProcessRunner.h"
#include "provisioning/SupportDirectory.h"
#include "serial/PortSource.h"
#include "state/CommandLog.h"
#include "state/Store.h"

#include <algorithm>

QString FlasherRun::marker(Kind kind) {
    return kind == Kind::Erase ? QStringLiteral("Chip erase completed")
                               : QStringLiteral("Hash of data verified");
}

FlasherRun::FlasherRun(Kind kind, const StepContext &context, ActionItem::Completion done)
    : m_kind(kind)
    , m_store(context.store)
    , m_log(context.log)
    , m_done(std::move(done))
    , m_collector([this](const QString &line) { publish(line); }) {}

void FlasherRun::start() {
    if (!m_store) {
        fail(QStringLiteral("The flashing step has no store to work with"));
        return;
    }
    const Services &services = m_store->services();
    if (!services.supportDirectory) {
        fail(QStringLiteral("No support directory is configured"));
        return;
    }
    const SupportDirectory::Lookup directory = services.supportDirectory->locate();
    if (!directory.ok()) {
        fail(directory.error);
        return;
    }
    const QString port = m_store->serialProvider();
    if (port.isEmpty()) {
        fail(QStringLiteral("No serial port is selected"));
        return;
    }
    // The tool needs the port to itself. The program never opens it, so this is only a
    // request to the serial library to close its handle; it releases nothing that the
    // library does not hold open, and a port held by another program stays held.
    if (services.portSource) {
        const SerialResult<bool> closeRequested = services.portSource->closePortByName(port);
        if (closeRequested.hasError()) {
            fail(closeRequested.error().displayText());
            return;
        }
    }
    const PlatformDescription platform =
        services.platform ? *services.platform : PlatformDescription::current();
    launch(m_kind == Kind::Erase ? FlasherCommand::erase(platform, directory.path, port)
                                 : FlasherCommand::install(platform, directory.path, port));
}

void FlasherRun::launch(const FlasherCommand &command) {
    m_runner = new ProcessRunner([this](QByteArrayView bytes) { m_collector.write(bytes); }, this);
    connect(m_runner, &ProcessRunner::finished, this, [this](const ProcessRunner::Result &result) {
        // The output has ended: a last line without a line break is still the tool's
        // last word and belongs in the log.
        m_collector.close();
        m_runner->kill();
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
    if (m_store)
        m_store->printLine(line);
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
