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
    Q_PROPERTY(Store *store READ store WRITE setStore NOTIFY storeChanged FINAL)

    Q_PROPERTY(QString selectedPage READ selectedPage NOTIFY pageChanged FINAL)
    Q_PROPERTY(bool menuExpanded READ menuExpanded NOTIFY menuExpandedChanged FINAL)
    /// The menu's entries in order, each {name, icon}.
    Q_PROPERTY(QVariantList pageIcons READ pageIcons CONSTANT FINAL)
    /// False while a run is in progress: the menu then offers no selection.
    Q_PROPERTY(bool selectionAllowed READ selectionAllowed NOTIFY selectionAllowedChanged FINAL)

    /// What kind of page the selected one is.
    Q_PROPERTY(PageKind pageKind READ pageKind NOTIFY pageChanged FINAL)
    // The operation page (Flash or Reset) selected last. The one operation page
    // follows it in place; while another kind of page fades in, the outgoing
    // operation page keeps showing what it showed.
    Q_PROPERTY(QString operationTitle READ operationTitle NOTIFY operationPageChanged FINAL)
    Q_PROPERTY(QString operationVerb READ operationVerb NOTIFY operationPageChanged FINAL)
    Q_PROPERTY(CommandLog *operationCommandLog READ operationCommandLog NOTIFY operationPageChanged FINAL)
    Q_PROPERTY(StepList *operationActions READ operationActions NOTIFY operationPageChanged FINAL)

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

    QString selectedPage() const { return m_selectedPage; }
    bool menuExpanded() const { return m_menuExpanded; }
    static QVariantList pageIcons();
    bool selectionAllowed() const;

    /// The page table: what the page of `name` shows.
    PageEntry pageEntry(const QString &name) const;
    PageKind pageKind() const { return pageEntry(m_selectedPage).kind; }
    QString operationPage() const { return m_operationPage; }
    QString operationTitle() const { return pageEntry(m_operationPage).title; }
    QString operationVerb() const { return pageEntry(m_operationPage).verb; }
    CommandLog *operationCommandLog() const { return pageEntry(m_operationPage).commandLog; }
    StepList *operationActions() const { return pageEntry(m_operationPage).actions; }

    /// Shows the named page, unless a run is in progress: then prints "In P" and
    /// changes nothing. Any name is taken; one without a page shows an empty area.
    Q_INVOKABLE void select(const QString &name);
    /// Expands or collapses the menu; allowed at any time.
    Q_INVOKABLE void toggle();

signals:
    void storeChanged();
    void pageChanged();
    void operationPageChanged();
    void menuExpandedChanged();
    void selectionAllowedChanged();

private:
    QPointer<Store> m_store;
    QMetaObject::Connection m_runConnection;
    QString m_selectedPage = QStringLiteral("Flash");
    QString m_operationPage = QStringLiteral("Flash");
    bool m_menuExpanded = false;
};
