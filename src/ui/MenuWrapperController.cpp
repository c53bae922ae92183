#include "MenuWrapperController.h"

#include "ControllerInput.h"
#include "Glyphs.h"
#include "StandardOutput.h"

namespace {
// The pages that only say "Coming Soon", after the operation pages in the menu.
struct ComingSoonEntry {
    QString name;
    QString icon;
};
const QList<ComingSoonEntry> &comingSoonPages() {
    static const QList<ComingSoonEntry> pages{
        {QStringLiteral("Register"), Glyphs::registerPage()},
        {QStringLiteral("Test"), Glyphs::testPage()},
    };
    return pages;
}
} // namespace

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
        m_selectedPage = m_operationPage = pages->pages().first()->title();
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
    const auto entry = [](const QString &name, const QString &icon) {
        return QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("icon"), icon}};
    };
    QVariantList entries;
    for (const OperationPage *page : m_operationPages ? m_operationPages->pages() : QList<OperationPage *>{})
        entries.append(entry(page->title(), page->icon()));
    for (const ComingSoonEntry &page : comingSoonPages())
        entries.append(entry(page.name, page.icon));
    return entries;
}

bool MenuWrapperController::selectionAllowed() const {
    return !(m_inProgProvider && m_inProgProvider->inProgress());
}

OperationPage *MenuWrapperController::operationPageNamed(const QString &name) const {
    return m_operationPages ? m_operationPages->named(name) : nullptr;
}

MenuWrapperController::PageKind MenuWrapperController::kindOf(const QString &name) const {
    if (operationPageNamed(name))
        return PageKind::FlashPage;
    for (const ComingSoonEntry &page : comingSoonPages()) {
        if (page.name == name)
            return PageKind::ComingSoonPage;
    }
    return PageKind::None;
}

void MenuWrapperController::select(const QString &name) {
    // Read the flag afresh: a menu built before the run started may still call in.
    if (!selectionAllowed()) {
        writeLine(m_standardOutput, QStringLiteral("In P"));
        return;
    }
    if (m_selectedPage == name)
        return;
    m_selectedPage = name;
    if (OperationPage *shown = operationPageNamed(name)) {
        // A page shown again opens on pending rows; its log keeps what it had.
        shown->run()->reset();
        if (m_operationPage != name) {
            m_operationPage = name;
            emit operationPageChanged();
        }
    }
    emit pageChanged();
}

void MenuWrapperController::toggle() {
    m_menuExpanded = !m_menuExpanded;
    emit menuExpandedChanged();
}
