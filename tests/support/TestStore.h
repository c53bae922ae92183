#pragma once

#include "FakePortSource.h"
#include "PlatformDescription.h"
#include "Services.h"
#include "Settings.h"
#include "Store.h"
#include "SysfsAdapterProbe.h"
#include "SupportDirectory.h"

#include <QBuffer>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

/// A Store whose standard output is captured, for tests that check diagnostic lines.
/// Unless a test puts its own in, the services are stand-ins that reach nothing: a port
/// source without ports, an adapter probe of an empty system, settings without servers, this platform, and a temporary
/// support directory.
class TestStore {
public:
    /// `customize` may put stand-in services in before the Store is made: it gets the
    /// default ones and returns those to use, for instance `services.with(myPorts)`.
    explicit TestStore(const std::function<Services(const Services &)> &customize = {});

    Store &store() { return *m_store; }
    /// Lines printed to the store's standard output so far.
    QStringList printedLines() const;

private:
    QBuffer m_output;
    FakePortSource m_ports;
    QTemporaryDir m_system;
    /// An empty system: no stranded adapter, no device file.
    SysfsAdapterProbe m_adapterProbe{m_system.path()};
    Settings m_settings;
    PlatformDescription m_platform = PlatformDescription::current();
    QTemporaryDir m_temp;
    SupportDirectory m_supportDirectory{m_temp.filePath(QStringLiteral("support"))};
    std::unique_ptr<Store> m_store;
};
