#include "ViewStore.h"

#include "PageTable.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace {
constexpr const char *storeProperty = "_tessaroStore";
}

ViewStore::ViewStore(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_serialProvider(new Selection(this))
    , m_inProgProvider(new RunFlag(this)) {
    m_parts.accountProvider->setParent(this);
    const OperationPage::RunCells cells{*m_serialProvider, *m_inProgProvider, m_parts.standardOutput};
    QList<OperationPage *> pages;
    for (const PageTable::Row &row : PageTable::rows()) {
        if (row.kind != PageTable::Kind::Operation)
            continue;
        auto *log = new CommandLog(this);
        // Each page's log is a cell of its own, named as the program has always called it
        // (commandFlashProvider, commandResetProvider), whoever reaches it through its page.
        log->setObjectName(QStringLiteral("command") + row.id.left(1).toUpper() + row.id.mid(1) +
                           QStringLiteral("Provider"));
        StepList *steps = m_parts.makeSteps(row.steps);
        steps->setParent(this);
        pages.append(new OperationPage({row.id, row.title, row.verb}, *log, *steps, cells));
    }
    m_operationPages = new OperationPages(pages, this);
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

