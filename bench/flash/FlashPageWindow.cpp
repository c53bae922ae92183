#include "FlashPageWindow.h"

#include "ActionCardController.h"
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

namespace {
// Pages sit in loaders and layouts, so the card is looked for along the visual tree
// as well as among each item's own objects.
ActionCardController *findCard(QQuickItem *item, const StepList *actions) {
    for (ActionCardController *card : item->findChildren<ActionCardController *>(Qt::FindDirectChildrenOnly))
        if (card->actions() == actions)
            return card;
    for (QQuickItem *child : item->childItems())
        if (ActionCardController *card = findCard(child, actions))
            return card;
    return nullptr;
}
} // namespace

ActionCardController *FlashPageWindow::flashCard() const {
    return m_window ? findCard(m_window->contentItem(), m_store->flashActions()) : nullptr;
}

std::optional<StepOutcome> FlashPageWindow::runStep(const QString &stepName) {
    for (ActionItem *step : m_store->flashActions()->items()) {
        if (step->name() != stepName)
            continue;
        std::optional<StepOutcome> outcome;
        QEventLoop loop;
        step->run({m_store->serialProvider()->portName(), m_store->commandFlashProvider()}, [&](StepOutcome result) {
            outcome = std::move(result);
            loop.quit();
        });
        if (!outcome)
            loop.exec();
        return outcome;
    }
    return std::nullopt;
}
