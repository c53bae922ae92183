#include "state/Store.h"

#include "app/StandardOutput.h"
#include "provisioning/ProvisioningSteps.h"

#include <QIODevice>
#include <QJSEngine>
#include <QQmlEngine>

namespace {
constexpr const char *storeProperty = "_tessaroStore";
}

Store::Store(const Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_flashLog(new CommandLog(this))
    , m_resetLog(new CommandLog(this))
    , m_flashActions(ProvisioningSteps::makeFlashActions(this))
    , m_resetActions(ProvisioningSteps::makeResetActions(this))
    , m_accountProvider(new AccountProvider(services, this))
    , m_flasherRuns(new FlasherRuns(this)) {}

void Store::setSerialProvider(const QString &portName) {
    if (m_serialPort == portName)
        return;
    m_serialPort = portName;
    emit serialProviderChanged();
}

void Store::setInProgProvider(bool inProgress) {
    if (m_inProgress == inProgress)
        return;
    m_inProgress = inProgress;
    emit inProgProviderChanged();
}

void Store::printLine(const QString &line) const {
    writeLine(m_services.standardOutput, line);
}

void Store::attach(QQmlEngine *engine, Store *store) {
    engine->setProperty(storeProperty, QVariant::fromValue(store));
}

Store *Store::create(QQmlEngine *qmlEngine, QJSEngine *) {
    auto *store = qmlEngine->property(storeProperty).value<Store *>();
    Q_ASSERT_X(store, "Store::create", "no Store attached to this QML engine");
    QJSEngine::setObjectOwnership(store, QJSEngine::CppOwnership);
    return store;
}
