#include "FlashPageWindow.h"

#include "OperationRun.h"
#include "ProgramStart.h"
#include "StepList.h"

#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>

FlashPageWindow::FlashPageWindow(const QString &firmwareHost)
    : m_ports({FakePort::adapter(portName)})
    , m_supportDirectory(m_support.path())
    , m_settings(firmwareHost, QString(), QString())
    , m_platform(PlatformDescription::current())
    , m_standardOutput(QStringLiteral("/dev/null")) {
    // The program prints every tool line on standard output; here that output would
    // mix with the table, so it goes where a terminal's would cost about the same.
    m_standardOutput.open(QIODevice::WriteOnly);
    m_store = std::make_unique<Store>(
        Services(m_standardOutput, m_ports, m_adapterProbe, m_settings, m_platform, m_supportDirectory));
    m_store->serialProvider()->setPortName(portName);

    if (!loadMainWindow(m_engine, *m_store))
        return;
    m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().constFirst());
}

OperationRun *FlashPageWindow::flashRun() const {
    OperationPage *flash = m_store->operationPages()->page(QStringLiteral("flash"));
    return m_window && flash ? flash->run() : nullptr;
}

// Gives nullopt when no step has that name. The completion writes to this function's locals, so
// the function does not return before it has been called.
std::optional<StepOutcome> FlashPageWindow::runStep(const QString &stepName) {
    for (ActionItem *step : m_store->operationPages()->page(QStringLiteral("flash"))->actions()->items()) {
        if (step->name() != stepName)
            continue;
        std::optional<StepOutcome> outcome;
        QEventLoop loop;
        step->run({m_store->serialProvider()->portName(), m_store->operationPages()->page(QStringLiteral("flash"))->commandProvider()}, [&](StepOutcome result) {
            outcome = std::move(result);
            loop.quit();
        });
        // A step may complete inside run() itself. Its quit() then reaches a loop that is not
        // running and has no effect, so entering the loop afterwards would wait forever.
        if (!outcome)
            loop.exec();
        return outcome;
    }
    return std::nullopt;
}
