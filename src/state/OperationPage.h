#pragma once

#include "CommandLog.h"
#include "OperationRun.h"
#include "StepList.h"

#include <QList>
#include <QObject>
#include <QString>

/// One operation page ("Flash", "Reset"): what its serial card and its action card
/// show, the log and steps it runs, and its run of them, made with the page. Made once
/// by the store.
class OperationPage : public QObject {
    Q_OBJECT
    /// The page's key ("flash"); never shown.
    Q_PROPERTY(QString id READ id CONSTANT FINAL)
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    /// What the start button does: "Start " followed by it.
    Q_PROPERTY(QString verb READ verb CONSTANT FINAL)
    Q_PROPERTY(CommandLog *commandProvider READ commandProvider CONSTANT FINAL)
    Q_PROPERTY(StepList *actions READ actions CONSTANT FINAL)
    /// The page's run of its steps, which the action card shows.
    Q_PROPERTY(OperationRun *run READ run CONSTANT FINAL)

public:
    struct Texts {
        QString id;
        QString title;
        QString verb;
    };

    /// What every page's run shares: the port selection, the in-progress flag, and where
    /// a completion that outlived its run is reported (may be null).
    struct RunCells {
        Selection &serialProvider;
        RunFlag &inProgProvider;
        QIODevice *standardOutput;
    };

    /// The log, the steps and the cells must outlive the page.
    OperationPage(Texts texts, CommandLog &commandProvider, StepList &actions, const RunCells &cells,
                  QObject *parent = nullptr);

    QString id() const { return m_texts.id; }
    QString title() const { return m_texts.title; }
    QString verb() const { return m_texts.verb; }
    CommandLog *commandProvider() const { return m_commandProvider; }
    StepList *actions() const { return m_actions; }
    OperationRun *run() const { return m_run; }

private:
    Texts m_texts;
    CommandLog *m_commandProvider;
    StepList *m_actions;
    OperationRun *m_run;
};

/// The operation pages in menu order, owned here: the page table, written once.
class OperationPages : public QObject {
    Q_OBJECT

public:
    /// Takes ownership of the pages.
    explicit OperationPages(QList<OperationPage *> pages, QObject *parent = nullptr);

    const QList<OperationPage *> &pages() const { return m_pages; }
    /// The page of that id (ids are exact), or null.
    Q_INVOKABLE OperationPage *page(const QString &id) const;

private:
    QList<OperationPage *> m_pages;
};
