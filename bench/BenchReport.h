#pragma once

#include <QString>

/// Prints one figure as a row of the table that scripts/bench.sh shows:
/// figure, value, unit, goal and whether the goal was met.
void reportFigure(const QString &figure, double value, const QString &unit, const QString &goal, bool met);

/// Peak resident memory of this process so far (VmHWM), in MiB; 0 where unknown.
double peakMemoryMiB();
