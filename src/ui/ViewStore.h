#pragma once

#include "AccountProvider.h"
#include "AdapterProbe.h"
#include "CommandLog.h"
#include "OperationPage.h"
#include "PortSource.h"
#include "ProvisioningSteps.h"
#include "RunFlag.h"
#include "Selection.h"
#include "StepList.h"

#include <QIODevice>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

/// What the views reach as the singleton `Store`: the program-wide cells (the selected
/// port, the in-progress flag), the operation pages (each with its command log, steps and
/// run), the sign-in state, and the few services a controller is handed. Each QML
/// engine gets the one attached to it. The composition root (the `Store` of the
/// program) builds the parts that need services and hands them in.
class ViewStore : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Store)
    QML_SINGLETON
    /// The selected port's name (empty means none); only the serial card writes it.
    Q_PROPERTY(Selection *serialProvider READ serialProvider CONSTANT FINAL)
    /// Whether a run is in progress; page changes wait while it is set.
    Q_PROPERTY(RunFlag *inProgProvider READ inProgProvider CONSTANT FINAL)
    /// The operation pages in menu order ("Flash", "Reset"), made once from the page
    /// table (PageTable), each with its title, verb, log, steps and run.
    Q_PROPERTY(OperationPages *operationPages READ operationPages CONSTANT FINAL)
    /// The sign-in state; it lives as long as the store, so page changes keep it.
    Q_PROPERTY(AccountProvider *accountProvider READ accountProvider CONSTANT FINAL)

    // What the controllers are handed.
    Q_PROPERTY(PortSource *portSource READ portSource CONSTANT FINAL)
    /// Why no port is offered, and whether a chosen one may be opened.
    Q_PROPERTY(AdapterProbe *adapterProbe READ adapterProbe CONSTANT FINAL)
    /// Where diagnostic lines go: the program's standard output.
    Q_PROPERTY(QIODevice *standardOutput READ standardOutput CONSTANT FINAL)

public:
    /// The parts made from services. The store takes ownership of the lists and the
    /// provider; the port source, the adapter probe and the standard output must outlive it.
    struct Parts {
        /// Makes an operation page's step list, unowned.
        std::function<StepList *(const QList<ProvisioningSteps::StepId> &)> makeSteps;
        AccountProvider *accountProvider;
        PortSource *portSource;
        AdapterProbe *adapterProbe;
        QIODevice *standardOutput;
    };

    explicit ViewStore(const Parts &parts, QObject *parent = nullptr);

    Selection *serialProvider() const { return m_serialProvider; }
    RunFlag *inProgProvider() const { return m_inProgProvider; }
    AccountProvider *accountProvider() const { return m_parts.accountProvider; }
    OperationPages *operationPages() const { return m_operationPages; }

    PortSource *portSource() const { return m_parts.portSource; }
    AdapterProbe *adapterProbe() const { return m_parts.adapterProbe; }
    QIODevice *standardOutput() const { return m_parts.standardOutput; }

    /// Makes this store the `Store` singleton of the given engine; call before loading QML.
    static void attach(QQmlEngine *engine, ViewStore *store);
    static ViewStore *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

private:
    Parts m_parts;
    Selection *m_serialProvider;
    RunFlag *m_inProgProvider;
    OperationPages *m_operationPages;
};
