#include "provisioning/FlasherRuns.h"

#include "provisioning/FlasherRun.h"

#include <QDeadlineTimer>

FlasherRuns::FlasherRuns(QObject *parent)
    : QObject(parent) {}

FlasherRuns::~FlasherRuns() {
    shutDown();
}

void FlasherRuns::adopt(FlasherRun *run) {
    run->setParent(this);
}

void FlasherRuns::shutDown(std::chrono::milliseconds grace) {
    const QList<FlasherRun *> runs = findChildren<FlasherRun *>(Qt::FindDirectChildrenOnly);
    // Everyone is asked first, so that the grace period runs for all tools at once.
    for (FlasherRun *run : runs)
        run->abandon();
    const QDeadlineTimer deadline(grace);
    for (FlasherRun *run : runs)
        run->waitUntilEnded(deadline);
    qDeleteAll(runs);
}
