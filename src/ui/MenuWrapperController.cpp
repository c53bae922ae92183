#include "MenuWrapperController.h"

#include "ControllerInput.h"
#include "Glyphs.h"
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

template <typename T> void MenuWrapperController::setPageInput(QPointer<T> &input, T *value) {
    if (!setInput(input, value))
        return;
    emit inputsChanged();
    emit operationPageChanged();
}

void MenuWrapperController::setFlashLog(CommandLog *log) {
    setPageInput(m_flashLog, log);
}

void MenuWrapperController::setFlashActions(StepList *actions) {
    setPageInput(m_flashActions, actions);
}

void MenuWrapperController::setResetLog(CommandLog *log) {
    setPageInput(m_resetLog, log);
}

void MenuWrapperController::setResetActions(StepList *actions) {
    setPageInput(m_resetActions, actions);
}

void MenuWrapperController::setStandardOutput(QIODevice *standardOutput) {
    if (setInput(m_standardOutput, standardOutput))
        emit inputsChanged();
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
    return !(m_inProgProvider && m_inProgProvider->inProgress());
}

MenuWrapperController::PageEntry MenuWrapperController::pageEntry(const QString &name) const {
    if (name == QStringLiteral("Flash"))
        return {PageKind::FlashPage, name, QStringLiteral("Flashing"), m_flashLog, m_flashActions};
    if (name == QStringLiteral("Reset"))
        return {PageKind::FlashPage, name, QStringLiteral("Resetting"), m_resetLog, m_resetActions};
    if (name == QStringLiteral("Register") || name == QStringLiteral("Test"))
        return {PageKind::ComingSoonPage, {}, {}, nullptr, nullptr};
    return {};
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
