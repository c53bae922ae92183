#include "OperationRun.h"
#include "StepWording.h"
#include "TestStore.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

// A step that plays a script: publishes its own lines when run, then completes with
// the given outcome right inside the run call, on the next turn of the event loop, or
// when the test says so.
struct ScriptedStep {
    enum class Timing { Inside, Later, Held };

    QString name;
    StepOutcome outcome = StepOutcome::success();
    Timing timing = Timing::Later;
    QStringList ownLines;

    int runs = 0;
    ActionItem::Completion held;
    /// Where the latest run reports how far it is.
    ProgressReport progress;

    void finish(StepOutcome result) {
        auto completion = std::move(held);
        held = nullptr;
        completion(std::move(result));
    }
};

// Outcome letters: s success, f failure ("broke"), e error, h held (completes only when the test says).
ScriptedStep::Timing timingFor(QChar letter, ScriptedStep::Timing otherwise) {
    return letter == u'h' ? ScriptedStep::Timing::Held : otherwise;
}

StepOutcome outcomeFor(QChar letter) {
    switch (letter.toLatin1()) {
    case 'f':
        return StepOutcome::failed({QStringLiteral("broke")});
    case 'e':
        return StepOutcome::error(QStringLiteral("no such file"));
    default:
        return StepOutcome::success();
    }
}

class Fixture {
public:
    explicit Fixture(const QString &outcomes, ScriptedStep::Timing timing = ScriptedStep::Timing::Later)
        : tester(store().operationPages()->page(QStringLiteral("flash"))->commandProvider(), QAbstractItemModelTester::FailureReportingMode::QtTest) {
        for (int i = 0; i < outcomes.size(); ++i) {
            auto step = std::make_unique<ScriptedStep>();
            step->name = QStringLiteral("Step %1").arg(QChar(u'A' + i));
            step->outcome = outcomeFor(outcomes.at(i));
            step->timing = timingFor(outcomes.at(i), timing);
            step->ownLines = {step->name + QStringLiteral(" working")};
            ScriptedStep *script = step.get();
            steps.append(new ActionItem(QStringLiteral("scripted"), step->name,
                                        [script](const StepContext &context, ActionItem::Completion done) {
                                            ++script->runs;
                                            script->progress = context.progress;
                                            for (const QString &line : script->ownLines)
                                                context.log->publish(line);
                                            switch (script->timing) {
                                            case ScriptedStep::Timing::Inside:
                                                done(script->outcome);
                                                break;
                                            case ScriptedStep::Timing::Later:
                                                QTimer::singleShot(
                                                    0, [done, outcome = script->outcome] { done(outcome); });
                                                break;
                                            case ScriptedStep::Timing::Held:
                                                script->held = std::move(done);
                                                break;
                                            }
                                        }));
            scripts.push_back(std::move(step));
        }
        run = makeRun();
    }
    ~Fixture() { delete run; }

    /// A run of these steps on the store's cells, as a page makes it.
    OperationRun *makeRun() {
        return new OperationRun(steps, *log(), *store().serialProvider(), *store().inProgProvider(),
                                store().standardOutput());
    }

    Store &store() { return testStore.store(); }
    CommandLog *log() { return store().operationPages()->page(QStringLiteral("flash"))->commandProvider(); }

    QStringList rows() const {
        QStringList names;
        for (ActionItem *item : steps.items())
            names << ProgressCardState::name(item->displayState());
        return names;
    }

    /// Waits for the run that start() began to end.
    bool waitForEnd() {
        return QTest::qWaitFor([this] { return !store().inProgProvider()->inProgress(); }, 5000);
    }

    TestStore testStore;
    StepList steps;
    std::vector<std::unique_ptr<ScriptedStep>> scripts;
    QPointer<OperationRun> run;
    QAbstractItemModelTester tester;
};

QStringList runLines(const QString &name, const QString &ending) {
    return {QStringLiteral("> Starting ") + name, name + QStringLiteral(" working"), ending};
}

QStringList completed(const QString &name) {
    return runLines(name, QStringLiteral("> Completed ") + name);
}

// The runner writes the failure's reason above its own last line.
QStringList failed(const QString &name, const QString &reasonLine = QStringLiteral("broke")) {
    QStringList lines = runLines(name, QStringLiteral("> Failed ") + name + QStringLiteral(", halting"));
    lines.insert(lines.size() - 1, reasonLine);
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(ScriptedStep::Timing)

class TestOperationRun : public QObject {
    Q_OBJECT

private slots:
    // Whole runs of three steps: the log, the rows, the status row and the flags at the end.
    void runs_data() {
        QTest::addColumn<QString>("outcomes");
        QTest::addColumn<ScriptedStep::Timing>("timing");
        QTest::addColumn<QStringList>("expectedLog");
        QTest::addColumn<QStringList>("expectedRows");
        QTest::addColumn<int>("expectedFailedIndex");
        QTest::addColumn<QString>("expectedStatus");

        const QStringList allDone{"done", "done", "done"};
        const QStringList allLines = completed("Step A") + completed("Step B") + completed("Step C");
        QTest::newRow("all succeed") << "sss" << ScriptedStep::Timing::Later << allLines << allDone << -1
                                     << "Complete";
        QTest::newRow("all succeed, completing inside run")
            << "sss" << ScriptedStep::Timing::Inside << allLines << allDone << -1 << "Complete";
        QTest::newRow("second of three fails")
            << "sfs" << ScriptedStep::Timing::Later << completed("Step A") + failed("Step B")
            << QStringList{"done", "fail", "pending"} << 1 << "Failed";
        QTest::newRow("first fails, inside run")
            << "fss" << ScriptedStep::Timing::Inside << failed("Step A")
            << QStringList{"fail", "pending", "pending"} << 0 << "Failed";
        QTest::newRow("last fails") << "ssf" << ScriptedStep::Timing::Later
                                    << completed("Step A") + completed("Step B") + failed("Step C")
                                    << QStringList{"done", "done", "fail"} << 2 << "Failed";
        const QStringList errorLines =
            completed("Step A") + failed("Step B", QStringLiteral("Error: no such file"));
        QTest::newRow("second ends with an error") << "ses" << ScriptedStep::Timing::Later << errorLines
                                                   << QStringList{"done", "fail", "pending"} << 1 << "Failed";
    }

    void runs() {
        QFETCH(QString, outcomes);
        QFETCH(ScriptedStep::Timing, timing);
        QFETCH(QStringList, expectedLog);
        QFETCH(QStringList, expectedRows);
        QFETCH(int, expectedFailedIndex);
        QFETCH(QString, expectedStatus);

        Fixture f(outcomes, timing);
        f.store().serialProvider()->setPortName(QStringLiteral("/dev/ttyUSB0"));
        QVERIFY(f.run->startEnabled());
        f.run->start();
        QVERIFY(f.store().inProgProvider()->inProgress());
        QVERIFY(!f.run->startEnabled());
        QVERIFY(f.waitForEnd());

        QCOMPARE(f.log()->lines(), expectedLog);
        QCOMPARE(f.log()->count(), expectedLog.size()); // every line shows, quiet ones too
        QCOMPARE(f.rows(), expectedRows);
        QCOMPARE(f.run->failedIndexOrMinusOne(), expectedFailedIndex);
        QCOMPARE(f.run->currentIndexOrMinusOne(), 3);
        QCOMPARE(f.run->statusText(), expectedStatus);
        QVERIFY(f.run->statusRaised());
        QCOMPARE(f.run->statusFailed(), expectedFailedIndex >= 0);
        QVERIFY(!f.run->running());
        QVERIFY(f.run->startEnabled());
        for (const auto &script : f.scripts)
            QCOMPARE_LE(script->runs, 1);
        QVERIFY(f.testStore.printedLines().isEmpty());
    }

    // A step that completes inside its run call is not handled inside that call.
    void completionInsideRunWaitsForTheEventLoop() {
        Fixture f(QStringLiteral("ss"), ScriptedStep::Timing::Inside);
        f.store().serialProvider()->setPortName(QStringLiteral("COM3"));
        f.run->start();
        QVERIFY(f.run->running());
        QCOMPARE(f.rows(), (QStringList{"inProgress", "pending"}));
        QCOMPARE(f.log()->lines(), (QStringList{"> Starting Step A", "Step A working"}));
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.rows(), (QStringList{"done", "done"}));
    }

    // The first press: first row in progress, its start line visible at once, the flag set.
    void firstPress() {
        Fixture f(QStringLiteral("hs"));
        f.store().serialProvider()->setPortName(QStringLiteral("COM3"));
        QSignalSpy view(f.run, &OperationRun::changed);
        f.run->start();
        QCOMPARE(f.rows(), (QStringList{"inProgress", "pending"}));
        QCOMPARE(f.run->currentIndexOrMinusOne(), 0);
        QVERIFY(f.run->running());
        QVERIFY(f.store().inProgProvider()->inProgress());
        QVERIFY(!f.run->startEnabled());
        QVERIFY(!view.isEmpty());
        QCOMPARE(f.log()->count(), 2);
        QCOMPARE(f.log()->data(f.log()->index(0), CommandLog::LineRole).toString(), "> Starting Step A");
        QCOMPARE(f.run->statusText(), "Complete");
        QVERIFY(!f.run->statusRaised());
    }

    // Lines published while a step runs start neither that step again nor the next one
    // early.
    void extraLinesNeverStartAStepTwice() {
        Fixture f(QStringLiteral("hh"));
        f.store().serialProvider()->setPortName(QStringLiteral("COM3"));
        f.run->start();
        for (int i = 0; i < 5; ++i)
            f.log()->publish(QStringLiteral("tool says %1").arg(i));
        QCOMPARE(f.scripts[0]->runs, 1);
        QCOMPARE(f.scripts[1]->runs, 0);

        f.scripts[0]->finish(StepOutcome::success());
        QCOMPARE(f.scripts[1]->runs, 1);
        QCOMPARE(f.rows(), (QStringList{"done", "inProgress"}));
        for (int i = 0; i < 5; ++i)
            f.log()->publish(QStringLiteral("more %1").arg(i));
        QCOMPARE(f.scripts[0]->runs, 1);
        QCOMPARE(f.scripts[1]->runs, 1);

        f.scripts[1]->finish(StepOutcome::success());
        QVERIFY(!f.store().inProgProvider()->inProgress());
        QCOMPARE(f.log()->lines().filter(QStringLiteral("> Starting")),
                 (QStringList{"> Starting Step A", "> Starting Step B"}));
        QCOMPARE(f.log()->lines().mid(2, 5).first(), "tool says 0");
        QCOMPARE(f.log()->lines().last(), "> Completed Step B");
    }

    // A result that arrives after the run is gone is dropped with one diagnostic line.
    void completionAfterTheRunIsGone() {
        Fixture f(QStringLiteral("hs"));
        f.store().serialProvider()->setPortName(QStringLiteral("COM3"));
        f.run->start();
        const QStringList before = f.log()->lines();
        delete f.run;
        QCOMPARE(f.rows(), (QStringList{"inProgress", "pending"}));

        f.scripts[0]->finish(StepOutcome::success());
        QCOMPARE(f.testStore.printedLines(), QStringList{"Error!"});
        QCOMPARE(f.log()->lines(), before);
        QCOMPARE(f.rows(), (QStringList{"inProgress", "pending"}));
        QVERIFY(f.store().inProgProvider()->inProgress());
        QCOMPARE(f.scripts[1]->runs, 0);
    }

    // A result that completes inside the run call of a run that is gone by the next
    // turn of the event loop is dropped the same way.
    void deferredCompletionAfterTheRunIsGone() {
        Fixture f(QStringLiteral("s"), ScriptedStep::Timing::Inside);
        f.store().serialProvider()->setPortName(QStringLiteral("COM3"));
        f.run->start();
        delete f.run;
        QTRY_COMPARE(f.testStore.printedLines(), QStringList{"Error!"});
        QVERIFY(f.store().inProgProvider()->inProgress());
    }

    void startAgainAfterAFailure() {
        Fixture f(QStringLiteral("fs"));
        f.store().serialProvider()->setPortName(QStringLiteral("COM3"));
        f.run->start();
        QVERIFY(f.waitForEnd());
        const QStringList firstRun = f.log()->lines();
        QCOMPARE(firstRun, failed("Step A"));

        f.scripts[0]->timing = ScriptedStep::Timing::Held;
        f.run->start();
        QCOMPARE(f.rows(), (QStringList{"inProgress", "pending"}));
        QCOMPARE(f.run->failedIndexOrMinusOne(), -1);
        QCOMPARE(f.run->statusText(), "Complete");
        QVERIFY(!f.run->statusRaised());
        QVERIFY(!f.run->statusFailed());
        QCOMPARE(f.log()->lines().mid(0, firstRun.size()), firstRun);
        QCOMPARE(f.log()->lines().mid(firstRun.size()), (QStringList{"> Starting Step A", "Step A working"}));

        f.scripts[0]->finish(StepOutcome::success());
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.rows(), (QStringList{"done", "done"}));
        QCOMPARE(f.run->statusText(), "Complete");
    }

    // Start is offered only with a port, and only when no run is going; the port is
    // used for nothing else.
    void startNeedsAPort() {
        Fixture f(QStringLiteral("h"));
        QVERIFY(!f.run->startEnabled());
        f.run->start();
        QVERIFY(f.log()->lines().isEmpty());
        QVERIFY(!f.store().inProgProvider()->inProgress());
        QCOMPARE(f.scripts[0]->runs, 0);

        QSignalSpy view(f.run, &OperationRun::changed);
        f.store().serialProvider()->setPortName(QStringLiteral("COM3"));
        QCOMPARE(view.count(), 1);
        QVERIFY(f.run->startEnabled());
        f.run->start();

        f.store().serialProvider()->setPortName(QString());
        QVERIFY(f.run->running());
        f.scripts[0]->finish(StepOutcome::success());
        QVERIFY(!f.store().inProgProvider()->inProgress());
        QCOMPARE(f.rows(), QStringList{"done"});
        QVERIFY(!f.run->startEnabled());
        f.store().serialProvider()->setPortName(QStringLiteral("COM3"));
        QVERIFY(f.run->startEnabled());
    }

    // A page shown again opens on pending rows: the reset clears the rows, their
    // figures, the status row and the failure, and leaves the log and the flag alone;
    // start works as before the first run.
    void resetSetsTheRowsPendingAgain() {
        Fixture f(QStringLiteral("sf"));
        f.store().serialProvider()->setPortName(QStringLiteral("COM3"));
        f.run->start();
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.rows(), (QStringList{"done", "fail"}));
        f.steps.at(1)->setProgress(30);
        const QStringList lines = f.log()->lines();
        QSignalSpy flag(f.store().inProgProvider(), &RunFlag::inProgressChanged);
        QSignalSpy view(f.run, &OperationRun::changed);

        f.run->reset();
        QCOMPARE(f.rows(), (QStringList{"pending", "pending"}));
        QCOMPARE(f.steps.at(1)->progress(), std::nullopt);
        QCOMPARE(f.run->currentIndexOrMinusOne(), -1);
        QCOMPARE(f.run->failedIndexOrMinusOne(), -1);
        QCOMPARE(f.run->statusText(), "Complete");
        QVERIFY(!f.run->statusRaised());
        QVERIFY(!f.run->statusFailed());
        QVERIFY(f.run->startEnabled());
        QCOMPARE(view.count(), 1);
        QCOMPARE(f.log()->lines(), lines);
        QCOMPARE(flag.count(), 0);

        f.scripts[1]->outcome = StepOutcome::success();
        f.run->start();
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.rows(), (QStringList{"done", "done"}));
    }

    // A reset while a step runs changes nothing: the run goes on to its end.
    void resetWhileAStepRuns() {
        Fixture f(QStringLiteral("sh"));
        f.store().serialProvider()->setPortName(QStringLiteral("COM3"));
        f.run->start();
        QTRY_COMPARE(f.rows(), (QStringList{"done", "inProgress"}));
        f.run->reset();
        QCOMPARE(f.rows(), (QStringList{"done", "inProgress"}));
        QCOMPARE(f.run->currentIndexOrMinusOne(), 1);
        f.scripts[1]->finish(StepOutcome::success());
        QVERIFY(!f.store().inProgProvider()->inProgress());
        QCOMPARE(f.rows(), (QStringList{"done", "done"}));
    }

    // The console's Clear during a run: the run goes on into the empty log.
    void clearDuringARun() {
        Fixture f(QStringLiteral("hs"));
        f.store().serialProvider()->setPortName(QStringLiteral("COM3"));
        f.run->start();
        f.log()->clear();
        QCOMPARE(f.scripts[0]->runs, 1);
        f.scripts[0]->finish(StepOutcome::success());
        QVERIFY(f.waitForEnd());
        QCOMPARE(f.log()->lines(), QStringList{"> Completed Step A"} + completed("Step B"));
    }

    // The running step's figure reaches its item, and goes with the run: at the
    // completion, and for a figure reported after it.
    void theRunningStepsProgress() {
        Fixture f(QStringLiteral("hh"));
        f.store().serialProvider()->setPortName(QStringLiteral("COM3"));
        ActionItem *first = f.steps.at(0);
        QCOMPARE(first->progress(), std::nullopt);
        f.run->start();
        f.scripts[0]->progress(42);
        QCOMPARE(first->progress(), std::optional<int>(42));
        QCOMPARE(first->progressOrMinusOne(), 42);

        const ProgressReport late = f.scripts[0]->progress;
        f.scripts[0]->finish(StepOutcome::success());
        QCOMPARE(first->progress(), std::nullopt);
        late(90);
        QTest::qWait(200); // twice the interval between figures
        QCOMPARE(first->progress(), std::nullopt);
        QCOMPARE(f.steps.at(1)->progress(), std::nullopt);

        // A run that is gone reports to nobody.
        f.scripts[1]->progress(10);
        QTRY_COMPARE(f.steps.at(1)->progress(), std::optional<int>(10));
        const ProgressReport orphaned = f.scripts[1]->progress;
        delete f.run;
        orphaned(20);
        QTest::qWait(200);
        QCOMPARE(f.steps.at(1)->progress(), std::optional<int>(10));
    }

    // A burst of figures reaches the views as the first one and, a tenth of a second
    // later, the last one; none reaches them at once. Ten figures a second: the bounds
    // are written out here, so that a slower or a faster pace fails.
    void progressReachesTheViewsAtAPace() {
        constexpr qint64 interval = 100; // ms
        ActionItem item(QStringLiteral("installFirmware"), QStringLiteral("Install Firmware"), {});
        QSignalSpy shown(&item, &ActionItem::progressChanged);
        QElapsedTimer burst;
        burst.start();
        for (int percent = 0; percent <= 50; ++percent)
            item.setProgress(percent);
        if (burst.elapsed() >= interval)
            QSKIP("the burst took longer than an interval on this machine");
        QCOMPARE(shown.count(), 1);
        QCOMPARE(item.progress(), std::optional<int>(0));
        // The last one follows an interval after the first: not before 90 ms (a timer
        // may fire a little early), and well before a second.
        QTRY_COMPARE_WITH_TIMEOUT(item.progress(), std::optional<int>(50), 600);
        QVERIFY2(burst.elapsed() >= interval * 9 / 10,
                 qPrintable(QStringLiteral("after %1 ms").arg(burst.elapsed())));
        QCOMPARE(shown.count(), 2);

        item.setProgress(51);
        item.setProgress(std::nullopt);
        QCOMPARE(item.progress(), std::nullopt);
        QCOMPARE(shown.count(), 3);
        QTest::qWait(2 * interval);
        QCOMPARE(shown.count(), 3); // the 51 that was overtaken never shows
    }

    void spokenRows_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("running, 42 %") << int(ProgressCardState::inProgress) << 42
                                       << "Install Firmware, in progress, 42 percent";
        QTest::newRow("running, no figure") << int(ProgressCardState::inProgress) << -1
                                            << "Install Firmware, in progress";
        QTest::newRow("done: a figure is not said") << int(ProgressCardState::done) << 100
                                                    << "Install Firmware, done";
        QTest::newRow("pending") << int(ProgressCardState::pending) << -1 << "Install Firmware, pending";
    }

    void spokenRows() {
        QFETCH(int, state);
        QFETCH(int, percent);
        QFETCH(QString, spoken);
        StepWordingForViews wording;
        QCOMPARE(wording.spokenRow(QStringLiteral("Install Firmware"), ProgressCardState::Value(state), percent),
                 spoken);
    }

    // A screen reader is told a new figure once it moved 10 points from the last one told.
    void spokenFigures_data() {
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<QList<int>>("told"); // after each shown figure; -1 none
        QTest::newRow("a point at a time")
            << QList<int>{0, 1, 9, 10, 11, 19, 20} << QList<int>{0, 0, 0, 10, 10, 10, 20};
        QTest::newRow("jumps are told as they come")
            << QList<int>{42, 45, 52, 100} << QList<int>{42, 42, 52, 100};
        QTest::newRow("the figure goes and comes again")
            << QList<int>{30, 35, -1, 36} << QList<int>{30, 30, -1, 36};
        QTest::newRow("back by 10 points, as a tool's next image starts")
            << QList<int>{100, 95, 0} << QList<int>{100, 100, 0};
    }

    void spokenFigures() {
        QFETCH(QList<int>, shown);
        QFETCH(QList<int>, told);
        StepWordingForViews wording;
        QList<int> said;
        int last = -1;
        for (int figure : shown)
            said.append(last = wording.spokenPercent(last, figure));
        QCOMPARE(said, told);
    }

    // A step that reports twice is heard once.
    void secondCompletionIsIgnored() {
        Fixture f(QStringLiteral("hh"));
        f.store().serialProvider()->setPortName(QStringLiteral("COM3"));
        f.run->start();
        ActionItem::Completion done = f.scripts[0]->held;
        f.scripts[0]->finish(StepOutcome::success());
        done(StepOutcome::failed({QStringLiteral("broke")}));
        QCOMPARE(f.rows(), (QStringList{"done", "inProgress"}));
        QCOMPARE(f.run->failedIndexOrMinusOne(), -1);
        QCOMPARE(f.log()->lines().filter(QStringLiteral("> Failed")), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestOperationRun)
#include "tst_operationrun.moc"
