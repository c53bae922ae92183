#pragma once

#include <chrono>
#include <functional>

/// Runs this thread's events until `condition` holds or `timeout` has passed; true if it
/// holds. Unlike QTest::qWaitFor, which sleeps 10 ms after every round of events, it
/// goes on at once while events keep coming, so a run that takes many rounds (a pipe
/// drained 64 KiB at a time, a body taken in pieces) waits for nothing between them.
/// A condition that another thread makes true, with no event here to tell, is looked
/// at every `poll` at the latest.
bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds poll = std::chrono::milliseconds(10));
