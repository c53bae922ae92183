#pragma once

#include "FakePortSource.h"
#include "SysfsAdapterProbe.h"
#include "PlatformDescription.h"
#include "Settings.h"
#include "Store.h"
#include "SupportDirectory.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class OperationRun;
class QQuickWindow;

/// The program's real window on the "Flash" page, over the real core, with what a
/// benchmark cannot have replaced: a stand-in serial port (selected), a temporary
/// support directory and, optionally, a firmware server of the bench's own.
class FlashPageWindow {
public:
    static inline const QString portName = QStringLiteral("/dev/ttyUSB0");

    /// firmwareHost: "127.0.0.1:PORT" of the bench's server, or empty for none.
    explicit FlashPageWindow(const QString &firmwareHost = {});

    bool loaded() const { return m_window != nullptr; }
    Store &store() { return *m_store; }
    QQuickWindow *window() const { return m_window; }
    /// The support directory's path (it exists).
    QString supportPath() const { return m_support.path(); }
    /// The Flash page's run, which its action card shows; null without the window.
    OperationRun *flashRun() const;

    /// Runs the Flash list's step of that name on its own, as the card would, and waits
    /// for its completion.
    std::optional<StepOutcome> runStep(const QString &stepName);

private:
    FakePortSource m_ports;
    /// Asked only when no port is offered: an empty system.
    QTemporaryDir m_system;
    SysfsAdapterProbe m_adapterProbe{m_system.path()};
    QTemporaryDir m_support;
    SupportDirectory m_supportDirectory;
    Settings m_settings;
    PlatformDescription m_platform;
    QFile m_standardOutput;
    std::unique_ptr<Store> m_store;
    QQmlApplicationEngine m_engine;
    QQuickWindow *m_window = nullptr;
};
