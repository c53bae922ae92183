#include "FlasherAdvice.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace FlasherAdvice {

namespace {

struct Rule {
    /// Any of these in a line of the run's output...
    QStringList signs;
    std::function<QString(const QString &portName)> advice;
    /// ...and, when given, any of these in some line: the system's words for a failed
    /// open count only where the tool says it could not open the port.
    QStringList context = {};
};

// How each generation says that it could not open the port (the tool's line, then the
// serial library's, which the tool quotes).
const QStringList portOpenFailed{QStringLiteral("the port is busy or doesn't exist"),
                                 QStringLiteral("could not open port"),
                                 QStringLiteral("Could not exclusively lock port")};

bool lineHas(const QStringList &lines, const QString &sign) {
    return std::any_of(lines.cbegin(), lines.cend(),
                       [&sign](const QString &line) { return line.contains(sign, Qt::CaseInsensitive); });
}

// First match wins: the open failures come first (the tool words them as "the port is
// busy or doesn't exist", then the system's cause), and the download-mode failure before
// the plain lack of an answer, since both start "Failed to connect to".
const QList<Rule> &rules() {
    static const QList<Rule> table{
        {{QStringLiteral("Access is denied"), QStringLiteral("Device or resource busy"),
          QStringLiteral("Could not exclusively lock port"), QStringLiteral("Resource temporarily unavailable"),
          QStringLiteral("Check if the port is not used by another task")},
         [](const QString &port) {
             return QStringLiteral("The port is busy: another program has %1 open (a serial monitor, another "
                                   "flashing tool); close it, then start again")
                 .arg(port);
         },
         portOpenFailed},
        {{QStringLiteral("Permission denied"), QStringLiteral("Try to add user into dialout or uucp group")},
         [](const QString &port) {
             return QStringLiteral("This user may not open %1: add it to the dialout or uucp group (sudo usermod -aG "
                                   "dialout $USER), log out and back in, then start again")
                 .arg(port);
         },
         portOpenFailed},
        {{QStringLiteral("FileNotFoundError"), QStringLiteral("No such file or directory"),
          QStringLiteral("Check if the port is correct and ESP connected")},
         [](const QString &port) {
             return QStringLiteral("%1 doesn't exist any more: plug the adapter in again, press refresh and choose "
                                   "its port")
                 .arg(port);
         },
         portOpenFailed},
        {{QStringLiteral("Wrong boot mode detected"), QStringLiteral("The chip needs to be in download mode")},
         [](const QString &) {
             return QStringLiteral("The board is not in download mode: hold its BOOT button, press and release EN "
                                   "(RESET), release BOOT, then start again");
         }},
        {{QStringLiteral("The serial TX path seems to be down")},
         [](const QString &) {
             return QStringLiteral("The board is in download mode but its answers do not arrive: check the cable "
                                   "and the adapter's TX and RX lines");
         }},
        {{QStringLiteral("No serial data received"), QStringLiteral("Serial data stream stopped"),
          QStringLiteral("Invalid head of packet"), QStringLiteral("Failed to connect to")},
         [](const QString &) {
             return QStringLiteral("The board did not answer: check that it is powered and that the cable carries "
                                   "data, then hold BOOT while the tool connects");
         }},
        {{QStringLiteral("The chip stopped responding"), QStringLiteral("No more data to read from the serial port"),
          QStringLiteral("Packet content transfer stopped")},
         [](const QString &) {
             return QStringLiteral("The board stopped answering during the run: check the cable and the board's "
                                   "power, then start again");
         }},
    };
    return table;
}

} // namespace

std::optional<QString> forRun(const QStringList &toolLines, const QString &portName) {
    // "This chip is ESP32-S3 not ESP32. Wrong --chip argument?" (4.x) and
    // "This chip is ESP32-S3, not ESP32. Wrong chip argument?" (5.x).
    static const QRegularExpression wrongChip(QStringLiteral("This chip is (\\S+?),? not (\\S+?)\\. Wrong (--)?chip"));
    for (const QString &line : toolLines) {
        const QRegularExpressionMatch match = wrongChip.match(line);
        if (match.hasMatch())
            return QStringLiteral("The board carries an %1, not the %2 this firmware is for: use a board with an %2")
                .arg(match.captured(1), match.captured(2));
    }
    for (const Rule &rule : rules()) {
        const auto seen = [&toolLines](const QString &sign) { return lineHas(toolLines, sign); };
        if (std::any_of(rule.signs.cbegin(), rule.signs.cend(), seen) &&
            (rule.context.isEmpty() || std::any_of(rule.context.cbegin(), rule.context.cend(), seen)))
            return rule.advice(portName);
    }
    return std::nullopt;
}

} // namespace FlasherAdvice
