#pragma once

#include "Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

/// JSON text where QJsonDocument falls short: QJsonObject sorts its keys, and its
/// parser turns "1.0" and "1e2" into the integers 1 and 100, so neither key order nor
/// the way a number was written survives a round trip through it.
namespace JsonText {

/// A compact JSON object (no white space) whose keys keep the order they are added in.
class OrderedObject {
public:
    /// Adds a key with a scalar, array or object value, encoded as QJsonDocument would.
    OrderedObject &add(const QString &key, const QJsonValue &value);
    /// Adds a key whose value is already compact JSON text (a nested ordered object).
    OrderedObject &addRaw(const QString &key, const QByteArray &json);
    /// The object as UTF-8 text, for example {"username":"a","password":"b"}.
    QByteArray toCompactJson() const;

private:
    QList<QPair<QString, QByteArray>> m_members;
};

/// How deep an answer of the account API may nest its arrays and objects. Its
/// answers nest two levels (the record's "organization"); 32 leaves room for fields
/// this program does not read, and keeps the parsers' recursion and memory small.
constexpr int maxNesting = 32;

/// How deep arrays and objects nest in a JSON text (0 for a bare value), counted
/// without parsing it (brackets in strings do not count), and only up to `limit` + 1:
/// a text can be refused before any parser works through its depth.
int nestingDepth(QByteArrayView utf8Json, int limit = maxNesting);

/// Parses UTF-8 JSON text that must hold an object nested at most maxNesting deep;
/// otherwise a failure whose reason is "not JSON: …", "not a JSON object", or
/// "nested deeper than 32 levels" (checked first, before parsing).
Result<QJsonObject> parseObject(const QByteArray &utf8Json);

/// Encodes one JSON value as compact text, with QJsonDocument's escaping.
QByteArray encodeValue(const QJsonValue &value);

/// Every number in a JSON text that sits in objects only (not inside an array), with
/// the number exactly as written, keyed by its path of object keys: {"id":1.0,
/// "organization":{"id":2}} gives {"id"} -> "1.0" and {"organization","id"} -> "2".
/// A later duplicate key replaces an earlier one, as in QJsonDocument. A failure
/// ("not JSON: …") when the text is not valid JSON.
Result<QMap<QStringList, QByteArray>> numberLexemes(const QByteArray &utf8Json);

/// Whether a number was written as an integer: an optional minus and digits, with no
/// fraction and no exponent.
bool isIntegerLexeme(const QByteArray &lexeme);

} // namespace JsonText
