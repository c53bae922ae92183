#pragma once

#include "account/AccountProvider.h"
#include "app/Services.h"
#include "provisioning/FlasherRuns.h"
#include "state/CommandLog.h"
#include "state/StepList.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// The store of shared cells, program-wide: the selected port, the in-progress flag
/// and one command log per operation page, plus the services the views reach.
/// QML sees it as the singleton `Store`; each engine gets the one attached to it.
class Store : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// The selected port's name; empty means none.
    Q_PROPERTY(
        QString serialProvider READ serialProvider WRITE setSerialProvider NOTIFY serialProviderChanged FINAL)
    Q_PROPERTY(
        bool inProgProvider READ inProgProvider WRITE setInProgProvider NOTIFY inProgProviderChanged FINAL)
    Q_PROPERTY(CommandLog *commandFlashProvider READ commandFlashProvider CONSTANT FINAL)
    Q_PROPERTY(CommandLog *commandResetProvider READ commandResetProvider CONSTANT FINAL)
    /// The "Flash" page's steps, built once.
    Q_PROPERTY(StepList *flashActions READ flashActions CONSTANT FINAL)
    /// The "Reset" page's steps, built once.
    Q_PROPERTY(StepList *resetActions READ resetActions CONSTANT FINAL)
    /// The sign-in state; it lives as long as the store, so page changes keep it.
    Q_PROPERTY(AccountProvider *accountProvider READ accountProvider CONSTANT FINAL)

public:
    explicit Store(const Services &services, QObject *parent = nullptr);

    QString serialProvider() const { return m_serialPort; }
    void setSerialProvider(const QString &portName);
    bool hasSelectedPort() const { return !m_serialPort.isEmpty(); }

    bool inProgProvider() const { return m_inProgress; }
    void setInProgProvider(bool inProgress);

    CommandLog *commandFlashProvider() const { return m_flashLog; }
    CommandLog *commandResetProvider() const { return m_resetLog; }
    AccountProvider *accountProvider() const { return m_accountProvider; }

    StepList *flashActions() const { return m_flashActions; }
    StepList *resetActions() const { return m_resetActions; }

    const Services &services() const { return m_services; }
    /// The flashing-tool runs in progress; they end with the store at the latest.
    FlasherRuns *flasherRuns() const { return m_flasherRuns; }

    /// Writes one diagnostic line to standard output (or the test's stand-in).
    Q_INVOKABLE void printLine(const QString &line) const;

    /// Makes this store the `Store` singleton of the given engine; call before loading QML.
    static void attach(QQmlEngine *engine, Store *store);
    static Store *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

signals:
    void serialProviderChanged();
    void inProgProviderChanged();

private:
    Services m_services;
    QString m_serialPort;
    bool m_inProgress = false;
    CommandLog *m_flashLog;
    CommandLog *m_resetLog;
    StepList *m_flashActions;
    StepList *m_resetActions;
    AccountProvider *m_accountProvider;
    FlasherRuns *m_flasherRuns;
};
