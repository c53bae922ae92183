#include "OperationPage.h"

OperationPage::OperationPage(Texts texts, CommandLog &commandProvider, StepList &actions, const RunCells &cells,
                             QObject *parent)
    : QObject(parent)
    , m_texts(std::move(texts))
    , m_commandProvider(&commandProvider)
    , m_actions(&actions)
    , m_run(new OperationRun(actions, commandProvider, cells.serialProvider, cells.inProgProvider,
                             cells.standardOutput, this)) {}

OperationPages::OperationPages(QList<OperationPage *> pages, QObject *parent)
    : QObject(parent)
    , m_pages(std::move(pages)) {
    // Parenting makes QObject delete the pages together with this table, replacing any parent they
    // had before.
    for (OperationPage *page : m_pages)
        page->setParent(this);
}

OperationPage *OperationPages::page(const QString &id) const {
    for (OperationPage *page : m_pages) {
        if (page->id() == id)
            return page;
    }
    return nullptr;
}
