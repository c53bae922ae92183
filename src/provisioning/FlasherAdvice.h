#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace FlasherAdvice {

/// One line of plain advice for a failed run of the flashing tool, read from what the
/// tool printed in that run (standard output and standard error; the 4.x and 5.x
/// generations word their failures a little differently): the port held by another
/// program, access denied, the port gone, the board not in download mode, no answer
/// from the board, a wrong chip. Nothing for output that shows none of these.
std::optional<QString> forRun(const QStringList &toolLines, const QString &portName);

} // namespace FlasherAdvice
