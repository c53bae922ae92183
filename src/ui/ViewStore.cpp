#include "ViewStore.h"

#include "Glyphs.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace {
constexpr const char *storeProperty = "_tessaroStore";
}

ViewStore::ViewStore(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_serialProvider(new Selection(this))
    , m_inProgProvider(new RunFlag(this))
    , m_flashLog(new CommandLog(this))
    , m_resetLog(new CommandLog(this)) {
    m_parts.flashActions->setParent(this);
    m_parts.resetActions->setParent(this);
    m_parts.accountProvider->setParent(this);
    const OperationPage::RunCells cells{*m_serialProvider, *m_inProgProvider, m_parts.standardOutput};
    m_operationPages = new OperationPages(
        {
            new OperationPage({QStringLiteral("Flash"), QStringLiteral("Flashing"), Glyphs::flashPage()}, *m_flashLog,
                              *m_parts.flashActions, cells),
            new OperationPage({QStringLiteral("Reset"), QStringLiteral("Resetting"), Glyphs::resetPage()},
                              *m_resetLog, *m_parts.resetActions, cells),
        },
        this);
}

void ViewStore::attach(QQmlEngine *engine, ViewStore *store) {
    engine->setProperty(storeProperty, QVariant::fromValue(store));
}

ViewStore *ViewStore::create(QQmlEngine *qmlEngine, QJSEngine *) {
    auto *store = qmlEngine->property(storeProperty).value<ViewStore *>();
    Q_ASSERT_X(store, "ViewStore::create", "no Store attached to this QML engine");
    QJSEngine::setObjectOwnership(store, QJSEngine::CppOwnership);
    return store;
}

