#pragma once

#include "OperationPage.h"
#include "RunFlag.h"

#include <QIODevice>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// The main frame's state and rules: which page is shown, whether the menu is
/// expanded, the menu's entries, and the lock on page changes while a run is in
/// progress.
class MenuWrapperController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The program's in-progress flag: page changes wait while it is set.
    Q_PROPERTY(
        RunFlag *inProgProvider READ inProgProvider WRITE setInProgProvider NOTIFY inputsChanged REQUIRED FINAL)
    /// The operation pages, first in the menu; the first is shown at the start.
    Q_PROPERTY(OperationPages *operationPages READ operationPages WRITE setOperationPages NOTIFY inputsChanged
                   REQUIRED FINAL)
    /// Where a refused page change is printed.
    Q_PROPERTY(QIODevice *standardOutput READ standardOutput WRITE setStandardOutput NOTIFY inputsChanged
                   REQUIRED FINAL)

    /// The id of the page shown (see PageTable).
    Q_PROPERTY(QString selectedPage READ selectedPage NOTIFY pageChanged FINAL)
    Q_PROPERTY(bool menuExpanded READ menuExpanded NOTIFY menuExpandedChanged FINAL)
    /// The menu's entries in order (PageTable), each {id, name, icon}.
    Q_PROPERTY(QVariantList pageIcons READ pageIcons NOTIFY inputsChanged FINAL)
    /// False while a run is in progress: the menu then offers no selection.
    Q_PROPERTY(bool selectionAllowed READ selectionAllowed NOTIFY selectionAllowedChanged FINAL)

    /// What kind of page the selected one is.
    Q_PROPERTY(PageKind pageKind READ pageKind NOTIFY pageChanged FINAL)
    // The operation page (Flash or Reset) selected last. The one operation page
    // follows it in place; while another kind of page fades in, the outgoing
    // operation page keeps showing what it showed.
    Q_PROPERTY(OperationPage *operationPage READ operationPage NOTIFY operationPageChanged FINAL)

public:
    enum class PageKind {
        None, ///< an id without a page: the page area stays empty
        FlashPage,
        ComingSoonPage,
    };
    Q_ENUM(PageKind)

    explicit MenuWrapperController(QObject *parent = nullptr);

    RunFlag *inProgProvider() const { return m_inProgProvider; }
    void setInProgProvider(RunFlag *inProgProvider);
    OperationPages *operationPages() const { return m_operationPages; }
    void setOperationPages(OperationPages *pages);
    QIODevice *standardOutput() const { return m_standardOutput; }
    void setStandardOutput(QIODevice *standardOutput);

    QString selectedPage() const { return m_selectedPage; }
    bool menuExpanded() const { return m_menuExpanded; }
    QVariantList pageIcons() const;
    bool selectionAllowed() const;

    /// The operation page of that id, or null.
    OperationPage *operationPageOf(const QString &id) const;
    /// What kind of page the one of that id is.
    PageKind kindOf(const QString &id) const;
    PageKind pageKind() const { return kindOf(m_selectedPage); }
    OperationPage *operationPage() const { return operationPageOf(m_operationPage); }

    /// Shows the page of that id, unless a run is in progress: then prints "In P" and
    /// changes nothing. An operation page shown again opens on pending rows. Any id is
    /// taken; one without a page shows an empty area.
    Q_INVOKABLE void select(const QString &id);
    /// Expands or collapses the menu; allowed at any time.
    Q_INVOKABLE void toggle();

signals:
    void inputsChanged();
    void pageChanged();
    void operationPageChanged();
    void menuExpandedChanged();
    void selectionAllowedChanged();

private:
    QPointer<RunFlag> m_inProgProvider;
    QPointer<OperationPages> m_operationPages;
    QPointer<QIODevice> m_standardOutput;
    QString m_selectedPage;
    QString m_operationPage;
    bool m_menuExpanded = false;
};
