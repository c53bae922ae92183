#pragma once

#include <QRegularExpression>
#include <QString>

/// Whether `line` reads as `pattern`, in which each '*' stands for some text (the
/// words of the system, Qt or the TLS library, which differ between their versions).
inline bool matchesLinePattern(const QString &line, const QString &pattern) {
    QString expression = QRegularExpression::escape(pattern);
    expression.replace(QStringLiteral("\\*"), QStringLiteral(".+"));
    return QRegularExpression(QRegularExpression::anchoredPattern(expression)).match(line).hasMatch();
}
