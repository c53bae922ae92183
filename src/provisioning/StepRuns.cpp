#include "StepRuns.h"

#include "FlasherRun.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>

StepRuns::StepRuns(QObject *parent)
    : QObject(parent) {}

StepRuns::~StepRuns() {
    shutDown();
}

void StepRuns::shutDown(std::chrono::milliseconds grace) {
    const QList<FlasherRun *> runs = findChildren<FlasherRun *>(Qt::FindDirectChildrenOnly);
    // Everyone is asked first, so that the grace period runs for all tools at once.
    for (FlasherRun *run : runs)
        run->abandon();
    const QDeadlineTimer deadline(grace);
    for (FlasherRun *run : runs)
        run->waitUntilEnded(deadline);
    qDeleteAll(runs);
}

QNetworkAccessManager *StepRuns::network() {
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return m_network;
}
