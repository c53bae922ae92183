#include "MenuWrapperController.h"

#include "ControllerInput.h"
#include "PageTable.h"
#include "StandardOutput.h"

MenuWrapperController::MenuWrapperController(QObject *parent)
    : QObject(parent) {}

void MenuWrapperController::setInProgProvider(RunFlag *inProgProvider) {
    if (!setInput(m_inProgProvider, inProgProvider, &RunFlag::inProgressChanged, this,
                  &MenuWrapperController::selectionAllowedChanged))
        return;
    emit inputsChanged();
    emit selectionAllowedChanged();
}

void MenuWrapperController::setOperationPages(OperationPages *pages) {
    if (!setInput(m_operationPages, pages))
        return;
    // The first operation page is the one shown at the start.
    const bool first = m_selectedPage.isEmpty() && pages && !pages->pages().isEmpty();
    if (first)
        m_selectedPage = m_operationPage = pages->pages().first()->id();
    emit inputsChanged();
    emit operationPageChanged();
    if (first)
        emit pageChanged();
}

void MenuWrapperController::setStandardOutput(QIODevice *standardOutput) {
    if (setInput(m_standardOutput, standardOutput))
        emit inputsChanged();
}

QVariantList MenuWrapperController::pageIcons() const {
    QVariantList entries;
    for (const PageTable::Row &row : PageTable::rows()) {
        entries.append(QVariantMap{
            {QStringLiteral("id"), row.id}, {QStringLiteral("name"), row.title}, {QStringLiteral("icon"), row.glyph}});
    }
    return entries;
}

bool MenuWrapperController::selectionAllowed() const {
    return !(m_inProgProvider && m_inProgProvider->inProgress());
}

OperationPage *MenuWrapperController::operationPageOf(const QString &id) const {
    return m_operationPages ? m_operationPages->page(id) : nullptr;
}

MenuWrapperController::PageKind MenuWrapperController::kindOf(const QString &id) const {
    if (operationPageOf(id))
        return PageKind::FlashPage;
    const PageTable::Row *row = PageTable::find(id);
    return row && row->kind == PageTable::Kind::ComingSoon ? PageKind::ComingSoonPage : PageKind::None;
}

void MenuWrapperController::select(const QString &id) {
    // Read the flag afresh: a menu built before the run started may still call in.
    if (!selectionAllowed()) {
        writeLine(m_standardOutput, QStringLiteral("In P"));
        return;
    }
    if (m_selectedPage == id)
        return;
    m_selectedPage = id;
    if (OperationPage *shown = operationPageOf(id)) {
        // A page shown again opens on pending rows; its log keeps what it had.
        shown->run()->reset();
        if (m_operationPage != id) {
            m_operationPage = id;
            emit operationPageChanged();
        }
    }
    emit pageChanged();
}

void MenuWrapperController::toggle() {
    m_menuExpanded = !m_menuExpanded;
    emit menuExpandedChanged();
}
