/*
 * Prints benchmark figures as tab-separated rows on standard output and reads the process's peak
 * memory from Linux's /proc text.
 */
#include "BenchReport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

void reportFigure(const QString &figure, double value, const QString &unit, const QString &goal, bool met) {
    QTextStream out(stdout);
    // Larger values get fewer decimals: 3.14159 prints as 3.14, 42.42 as 42.4 and 100000.3 as
    // 100000.
    out << figure << '\t'
        << QString::number(value, 'f',
                           value < 10    ? 2
                           : value < 100 ? 1
                                         : 0)
        << '\t' << unit << '\t' << goal << '\t' << (met ? "ok" : "MISSED") << '\n';
    out.flush();
}

double peakMemoryMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QString text = QString::fromLatin1(status.readAll());
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+)\\s*kB")).match(text);
    return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : 0;
}
