/*
 * Checks the three StepRules functions behind a card of steps: decide for one step, startEnabled
 * for the start button and statusRow for the status line. The tests come in pairs: the _data
 * method fills a table, and Qt Test then runs the method of the same base name once per row, with
 * QFETCH reading the columns by name. The rows share one model of a run: current is empty before
 * the first start, holds the index of the step that is due or running, and equals the number of
 * steps, 3 here, once the run has ended.
 */
#include "StepRules.h"

#include <QTest>

#include <optional>

using StepRules::StepDecision;
using State = ProgressCardState::Value;

namespace {
// Typed on purpose: a bare std::nullopt streamed into a row would not have the column's type,
// std::optional<int>, which Qt Test demands.
constexpr std::optional<int> none = std::nullopt;
const StepDecision starts{true, ProgressCardState::inProgress};
const StepDecision shows(State state) {
    return {false, state};
}
const StepDecision unchanged{};
} // namespace

// Makes the two types known to Qt's metatype system, which carries the table columns. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(StepRules::StepDecision)

// The card's decisions, one case a row: which step starts, which state each shows,
// when start is offered and what the status row says.
class TestStepRules : public QObject {
    Q_OBJECT

private slots:
    // Only running tells a due step from a started one: with current 1 and position 1, false
    // expects a start and true expects the in-progress state without a second start.
    void decide_data() {
        QTest::addColumn<std::optional<int>>("current");
        QTest::addColumn<bool>("running");
        QTest::addColumn<std::optional<int>>("failed");
        QTest::addColumn<int>("position");
        QTest::addColumn<StepDecision>("expected");

        // A fresh card (never started) touches nothing.
        QTest::newRow("fresh card, first step") << none << false << none << 0 << unchanged;
        QTest::newRow("fresh card, later step") << none << false << none << 2 << unchanged;
        // Just pressed start: step 0 is due.
        QTest::newRow("due step starts") << std::optional(0) << false << none << 0 << starts;
        QTest::newRow("step after the due one stays") << std::optional(0) << false << none << 1 << unchanged;
        // Step 1 running: it shows in progress, never starts again.
        QTest::newRow("running step is not started again")
            << std::optional(1) << true << none << 1 << shows(ProgressCardState::inProgress);
        QTest::newRow("step before the running one is done")
            << std::optional(1) << true << none << 0 << shows(ProgressCardState::done);
        QTest::newRow("step after the running one stays")
            << std::optional(1) << true << none << 2 << unchanged;
        // Between steps: step 0 completed, step 1 due.
        QTest::newRow("between steps, next starts") << std::optional(1) << false << none << 1 << starts;
        QTest::newRow("between steps, completed one done")
            << std::optional(1) << false << none << 0 << shows(ProgressCardState::done);
        // Run of three ended well (current == n).
        QTest::newRow("all done, first")
            << std::optional(3) << false << none << 0 << shows(ProgressCardState::done);
        QTest::newRow("all done, last")
            << std::optional(3) << false << none << 2 << shows(ProgressCardState::done);
        // Halted at step 1 of three.
        QTest::newRow("halted, before the failure")
            << std::optional(3) << false << std::optional(1) << 0 << shows(ProgressCardState::done);
        QTest::newRow("halted, the failed step")
            << std::optional(3) << false << std::optional(1) << 1 << shows(ProgressCardState::fail);
        // After a halt current is 3, past the last step, so going by current alone would mark
        // position 2 as done. The failed index sets the limit: below 1 is done, 1 itself failed,
        // above 1 is left alone.
        QTest::newRow("halted, after the failure keeps its state")
            << std::optional(3) << false << std::optional(1) << 2 << unchanged;
        QTest::newRow("halted at the first step, the rest stay")
            << std::optional(3) << false << std::optional(0) << 1 << unchanged;
    }

    void decide() {
        QFETCH(std::optional<int>, current);
        QFETCH(bool, running);
        QFETCH(std::optional<int>, failed);
        QFETCH(int, position);
        QFETCH(StepDecision, expected);

        const StepDecision got = StepRules::decide(current, running, failed, position);
        QCOMPARE(got.start, expected.start);
        QCOMPARE(got.state.has_value(), expected.state.has_value());
        // The has_value comparison above has already ended the test on a mismatch, so got.state
        // can be dereferenced here.
        if (expected.state)
            QCOMPARE(ProgressCardState::name(*got.state), ProgressCardState::name(*expected.state));
    }

    void startEnabled_data() {
        QTest::addColumn<bool>("portSelected");
        QTest::addColumn<std::optional<int>>("current");
        QTest::addColumn<bool>("expected");

        QTest::newRow("fresh card without port") << false << none << false;
        QTest::newRow("fresh card with port") << true << none << true;
        QTest::newRow("running") << true << std::optional(1) << false;
        // Index 0 is a present value, not the same as none: the run has begun although no step has
        // finished.
        QTest::newRow("just started") << true << std::optional(0) << false;
        QTest::newRow("run ended") << true << std::optional(3) << true;
        QTest::newRow("run ended, port gone") << false << std::optional(3) << false;
    }

    void startEnabled() {
        QFETCH(bool, portSelected);
        QFETCH(std::optional<int>, current);
        QFETCH(bool, expected);
        QCOMPARE(StepRules::startEnabled(portSelected, current, 3), expected);
    }

    void statusRow_data() {
        QTest::addColumn<std::optional<int>>("current");
        QTest::addColumn<std::optional<int>>("failed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("raised");
        QTest::addColumn<bool>("failedFlag");

        // The text is "Complete" even while the row is not raised; the raised flag alone tells
        // that the run is over.
        QTest::newRow("before any run") << none << none << "Complete" << false << false;
        QTest::newRow("during a run") << std::optional(1) << none << "Complete" << false << false;
        QTest::newRow("all succeeded") << std::optional(3) << none << "Complete" << true << false;
        QTest::newRow("halted") << std::optional(3) << std::optional(1) << "Failed" << true << true;
    }

    void statusRow() {
        QFETCH(std::optional<int>, current);
        QFETCH(std::optional<int>, failed);
        QFETCH(QString, text);
        QFETCH(bool, raised);
        QFETCH(bool, failedFlag);
        // The outer parentheses keep the preprocessor from splitting the braced initialiser at its
        // commas into extra macro arguments.
        QCOMPARE(StepRules::statusRow(current, failed, 3), (StepRules::StatusRow{text, raised, failedFlag}));
    }
};

QTEST_GUILESS_MAIN(TestStepRules)
#include "tst_steprules.moc"
