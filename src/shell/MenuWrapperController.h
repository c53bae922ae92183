#pragma once

#include "state/CommandLog.h"
#include "state/StepList.h"
#include "state/Store.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// The main frame's state and rules: which page is shown, whether the menu is
/// expanded, the page table, and the lock on page changes while a run is in progress.
class MenuWrapperController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Store *store READ store WRITE setStore NOTIFY storeChanged)
    /// The two operation pages' step lists; null until they are wired in.
    Q_PROPERTY(StepList *flashActions READ flashActions WRITE setFlashActions NOTIFY pageChanged)
    Q_PROPERTY(StepList *resetActions READ resetActions WRITE setResetActions NOTIFY pageChanged)

    Q_PROPERTY(QString selectedPage READ selectedPage NOTIFY pageChanged)
    Q_PROPERTY(bool menuExpanded READ menuExpanded NOTIFY menuExpandedChanged)
    /// The menu's entries in order, each {name, icon}.
    Q_PROPERTY(QVariantList pageIcons READ pageIcons CONSTANT)
    /// False while a run is in progress: the menu then offers no selection.
    Q_PROPERTY(bool selectionAllowed READ selectionAllowed NOTIFY selectionAllowedChanged)

    // The page table's entry for the selected page.
    Q_PROPERTY(PageKind pageKind READ pageKind NOTIFY pageChanged)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY pageChanged)
    Q_PROPERTY(QString pageVerb READ pageVerb NOTIFY pageChanged)
    Q_PROPERTY(CommandLog *pageCommandLog READ pageCommandLog NOTIFY pageChanged)
    Q_PROPERTY(StepList *pageActions READ pageActions NOTIFY pageChanged)

public:
    enum class PageKind {
        None, ///< a name without a page: the page area stays empty
        FlashPage,
        ComingSoonPage,
    };
    Q_ENUM(PageKind)

    struct PageEntry {
        PageKind kind = PageKind::None;
        QString title;
        QString verb;
        CommandLog *commandLog = nullptr;
        StepList *actions = nullptr;
    };

    explicit MenuWrapperController(QObject *parent = nullptr);

    Store *store() const { return m_store; }
    void setStore(Store *store);
    StepList *flashActions() const { return m_flashActions; }
    void setFlashActions(StepList *actions);
    StepList *resetActions() const { return m_resetActions; }
    void setResetActions(StepList *actions);

    QString selectedPage() const { return m_selectedPage; }
    bool menuExpanded() const { return m_menuExpanded; }
    static QVariantList pageIcons();
    bool selectionAllowed() const;

    /// The page table: what the page of `name` shows.
    PageEntry pageEntry(const QString &name) const;
    PageKind pageKind() const { return pageEntry(m_selectedPage).kind; }
    QString pageTitle() const { return pageEntry(m_selectedPage).title; }
    QString pageVerb() const { return pageEntry(m_selectedPage).verb; }
    CommandLog *pageCommandLog() const { return pageEntry(m_selectedPage).commandLog; }
    StepList *pageActions() const { return pageEntry(m_selectedPage).actions; }

    /// Shows the named page, unless a run is in progress: then prints "In P" and
    /// changes nothing. Any name is taken; one without a page shows an empty area.
    Q_INVOKABLE void select(const QString &name);
    /// Expands or collapses the menu; allowed at any time.
    Q_INVOKABLE void toggle();

signals:
    void storeChanged();
    void pageChanged();
    void menuExpandedChanged();
    void selectionAllowedChanged();

private:
    QPointer<Store> m_store;
    QMetaObject::Connection m_runConnection;
    QPointer<StepList> m_flashActions;
    QPointer<StepList> m_resetActions;
    QString m_selectedPage = QStringLiteral("Flash");
    bool m_menuExpanded = false;
};
