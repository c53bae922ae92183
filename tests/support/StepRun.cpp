#include "StepRun.h"

#include "EventWait.h"
#include "StepList.h"

#include <QCoreApplication>

#include <memory>

ActionItem *findStep(const StepList *steps, const QString &name) {
    for (ActionItem *item : steps->items())
        if (item->name() == name)
            return item;
    return nullptr;
}

std::optional<StepOutcome> runStepAndWait(const ActionItem &step, const StepContext &context) {
    // Held by the completion too, so a step that completes after a failed wait
    // writes into live memory.
    struct Result {
        std::optional<StepOutcome> outcome;
        int completions = 0;
    };
    auto result = std::make_shared<Result>();
    step.run(context, [result](StepOutcome outcome) {
        result->outcome = outcome;
        ++result->completions;
    });
    // A step may complete inside its run function (the runner defers that completion).
    if (!result->outcome && !waitUntil([&] { return result->outcome.has_value(); }, std::chrono::minutes(1)))
        return std::nullopt; // never ended: the caller reports it
    // A second completion would arrive here.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (result->completions > 1)
        return StepOutcome::error(QStringLiteral("completed more than once"));
    // What the runner writes of a failure, so that the log reads as it would in a run.
    if (!result->outcome->ok() && context.log)
        result->outcome->failure().writeTo(*context.log);
    return result->outcome;
}
