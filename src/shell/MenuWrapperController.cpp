/*
 * Tracks the selected page and, separately, the operation page selected last, and looks up what
 * each shows by name. Titles, verbs, logs and steps are not stored but read through pageEntry() on
 * each call, so they follow the current store. The store's run flag decides whether select() may
 * change the page.
 */
#include "shell/MenuWrapperController.h"

#include "runner/Glyphs.h"

MenuWrapperController::MenuWrapperController(QObject *parent)
    : QObject(parent) {}

void MenuWrapperController::setStore(Store *store) {
    if (m_store == store)
        return;
    // Drops the old store's connection before a new one is made. For the first store the handle is
    // still empty, and disconnecting it does nothing.
    disconnect(m_runConnection);
    m_store = store;
    if (m_store)
        m_runConnection = connect(m_store, &Store::inProgProviderChanged, this,
                                  &MenuWrapperController::selectionAllowedChanged);
    emit storeChanged();
    // Both values are derived from the store, so their watchers must read them again even though
    // the page names are unchanged.
    emit selectionAllowedChanged();
    emit operationPageChanged();
}

QVariantList MenuWrapperController::pageIcons() {
    const auto entry = [](const QString &name, const QString &icon) {
        return QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("icon"), icon}};
    };
    return {
        entry(QStringLiteral("Flash"), Glyphs::flashPage()),
        entry(QStringLiteral("Reset"), Glyphs::resetPage()),
        entry(QStringLiteral("Register"), Glyphs::registerPage()),
        entry(QStringLiteral("Test"), Glyphs::testPage()),
    };
}

bool MenuWrapperController::selectionAllowed() const {
    return !(m_store && m_store->inProgProvider());
}

MenuWrapperController::PageEntry MenuWrapperController::pageEntry(const QString &name) const {
    if (name == QStringLiteral("Flash"))
        return {PageKind::FlashPage, name, QStringLiteral("Flashing"),
                m_store ? m_store->commandFlashProvider() : nullptr,
                m_store ? m_store->flashActions() : nullptr};
    if (name == QStringLiteral("Reset"))
        return {PageKind::FlashPage, name, QStringLiteral("Resetting"),
                m_store ? m_store->commandResetProvider() : nullptr,
                m_store ? m_store->resetActions() : nullptr};
    if (name == QStringLiteral("Register") || name == QStringLiteral("Test"))
        return {PageKind::ComingSoonPage, {}, {}, nullptr, nullptr};
    // Any other name gets the default entry, whose kind is None.
    return {};
}

void MenuWrapperController::select(const QString &name) {
    // Read the flag afresh: a menu built before the run started may still call in.
    if (!selectionAllowed()) {
        // A refusal implies a store, since selectionAllowed() is true without one.
        m_store->printLine(QStringLiteral("In P"));
        return;
    }
    if (m_selectedPage == name)
        return;
    m_selectedPage = name;
    // pageKind() reads m_selectedPage, so that is set first. Going from Flash to Register and back
    // to Flash emits only pageChanged, while going on to Reset also emits operationPageChanged,
    // before pageChanged.
    if (pageKind() == PageKind::FlashPage && m_operationPage != name) {
        m_operationPage = name;
        emit operationPageChanged();
    }
    emit pageChanged();
}

void MenuWrapperController::toggle() {
    m_menuExpanded = !m_menuExpanded;
    emit menuExpandedChanged();
}
