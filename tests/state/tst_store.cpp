#include "AccountProvider.h"
#include "ActionItem.h"
#include "ProgressCardStateText.h"
#include "StandardOutput.h"
#include "StepWording.h"
#include "TestStore.h"

#include <QSignalSpy>
#include <QTest>

class TestStoreCells : public QObject {
    Q_OBJECT

private slots:
    void inProgressNotifiesOnlyOnNewValue() {
        TestStore fixture;
        Store &store = fixture.store();
        QSignalSpy spy(store.inProgProvider(), &RunFlag::inProgressChanged);
        store.inProgProvider()->setInProgress(false);
        QCOMPARE(spy.count(), 0);
        store.inProgProvider()->setInProgress(true);
        store.inProgProvider()->setInProgress(true);
        QCOMPARE(spy.count(), 1);
        QVERIFY(store.inProgProvider()->inProgress());
    }

    void serialPortNotifiesOnlyOnNewValue() {
        TestStore fixture;
        Store &store = fixture.store();
        QSignalSpy spy(store.serialProvider(), &Selection::portNameChanged);
        QVERIFY(!store.serialProvider()->hasPort());
        store.serialProvider()->setPortName(QStringLiteral("/dev/ttyUSB0"));
        store.serialProvider()->setPortName(QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(spy.count(), 1);
        store.serialProvider()->setPortName(QString());
        QCOMPARE(spy.count(), 2);
        QVERIFY(!store.serialProvider()->hasPort());
    }

    void eachPageHasItsOwnLog() {
        TestStore fixture;
        Store &store = fixture.store();
        store.operationPages()->page(QStringLiteral("flash"))->commandProvider()->publish(QStringLiteral("flash"));
        QCOMPARE(store.operationPages()->page(QStringLiteral("reset"))->commandProvider()->lines(), QStringList{});
        // Each log keeps the cell's own name.
        QCOMPARE(store.operationPages()->page(QStringLiteral("flash"))->commandProvider()->objectName(),
                 QStringLiteral("commandFlashProvider"));
        QCOMPARE(store.operationPages()->page(QStringLiteral("reset"))->commandProvider()->objectName(),
                 QStringLiteral("commandResetProvider"));
    }

    // Tests of the provider itself renew within seconds; the program's must wait two minutes.
    void theProgramsAccountProviderRenewsEveryTwoMinutes() {
        TestStore fixture;
        QCOMPARE(fixture.store().accountProvider()->renewalPeriod().count(),
                 std::chrono::milliseconds(std::chrono::seconds(120)).count());
    }

    void printedLinesReachStandardOutput() {
        TestStore fixture;
        writeLine(fixture.store().standardOutput(), QStringLiteral("In P"));
        writeLine(fixture.store().standardOutput(), QStringLiteral("Error!"));
        QCOMPARE(fixture.printedLines(), (QStringList{"In P", "Error!"}));
    }

    void stateTextForm_data() {
        QTest::addColumn<ProgressCardState::Value>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spokenStep");
        QTest::newRow("pending") << ProgressCardState::pending << "ProgressCardState.pending"
                                 << "Download Files, pending";
        QTest::newRow("inProgress") << ProgressCardState::inProgress << "ProgressCardState.inProgress"
                                    << "Download Files, in progress";
        QTest::newRow("done") << ProgressCardState::done << "ProgressCardState.done"
                              << "Download Files, done";
        QTest::newRow("fail") << ProgressCardState::fail << "ProgressCardState.fail"
                              << "Download Files, failed";
    }

    // The text form is what the program prints; the spoken form is what a screen
    // reader says of a step row in that state.
    void stateTextForm() {
        QFETCH(ProgressCardState::Value, value);
        QFETCH(QString, text);
        QFETCH(QString, spokenStep);
        QCOMPARE(ProgressCardState::toString(value), text);
        ActionItem step(QStringLiteral("downloadFiles"), QStringLiteral("Download Files"), {});
        QSignalSpy spy(&step, &ActionItem::stateChanged);
        step.setState(value);
        QCOMPARE(StepWording::spokenRow(step.name(), step.displayState()), spokenStep);
        QCOMPARE(spy.count(), 1);
    }

    void stepNeverRunIsSpokenPending() {
        const ActionItem step(QStringLiteral("eraseChip"), QStringLiteral("Erase Chip"), {});
        QCOMPARE(StepWording::spokenRow(step.name(), step.displayState()), QStringLiteral("Erase Chip, pending"));
    }
};

QTEST_GUILESS_MAIN(TestStoreCells)
#include "tst_store.moc"
