#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

/// A text file's lines (UTF-8, without the last line feed), as a tool or a test wrote
/// them; one line naming the file when it cannot be read, so a comparison shows why.
inline QStringList readFileLines(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing: %1>").arg(path)};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}
