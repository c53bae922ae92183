#include "JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace JsonText {

int nestingDepth(QByteArrayView utf8Json, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (qsizetype i = 0; i < utf8Json.size(); ++i) {
        const char c = utf8Json[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character, a quote perhaps
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit)
                return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

namespace {
Failure notJson(const QJsonParseError &error) {
    return {QStringLiteral("not JSON: %1").arg(error.errorString())};
}
} // namespace

Result<QJsonObject> parseObject(const QByteArray &utf8Json) {
    if (nestingDepth(utf8Json) > maxNesting)
        return Failure{QStringLiteral("nested deeper than %1 levels").arg(maxNesting)};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(utf8Json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return notJson(parseError);
    if (!document.isObject())
        return Failure{QStringLiteral("not a JSON object")};
    return document.object();
}

QByteArray encodeValue(const QJsonValue &value) {
    // QJsonDocument only writes arrays and objects; wrap the value and cut the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // For the string id the wrapped text is ["id"], six characters, and the middle four are the
    // quoted string.
    return wrapped.mid(1, wrapped.size() - 2);
}

OrderedObject &OrderedObject::add(const QString &key, const QJsonValue &value) {
    return addRaw(key, encodeValue(value));
}

OrderedObject &OrderedObject::addRaw(const QString &key, const QByteArray &json) {
    // The bytes are stored unchecked, so they must already be valid JSON. A key added twice is
    // written twice.
    m_members.append({key, json});
    return *this;
}

QByteArray OrderedObject::toCompactJson() const {
    QByteArray out = "{";
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        if (i > 0)
            out += ',';
        // Keys go through the same encoder as values, so quotes and control characters in them are
        // escaped.
        out += encodeValue(m_members[i].first);
        out += ':';
        out += m_members[i].second;
    }
    out += '}';
    return out;
}

namespace {

// Walks text that QJsonDocument has already accepted, so it only has to find the
// tokens, not to judge them.
class LexemeScanner {
public:
    explicit LexemeScanner(const QByteArray &text)
        : m_text(text) {}

    QMap<QStringList, QByteArray> scan() {
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_pos = 3; // a byte order mark, which the parser skips too
        value();
        return m_found;
    }

private:
    void skipSpace() {
        while (m_pos < m_text.size() && QByteArrayView(" \t\r\n").contains(m_text[m_pos]))
            ++m_pos;
    }

    // Leaves the position on the character it returns, which is why some callers use it only to
    // skip space. The end of the text gives a zero character.
    char peek() {
        skipSpace();
        return m_pos < m_text.size() ? m_text[m_pos] : '\0';
    }

    // Returns the string token with its quotes; the caller decodes it if it needs the text.
    QByteArray stringToken() {
        const qsizetype start = m_pos++;
        // A backslash is skipped together with the character after it, so an escaped quote does
        // not end the token.
        while (m_pos < m_text.size() && m_text[m_pos] != '"')
            m_pos += m_text[m_pos] == '\\' ? 2 : 1;
        ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    static QString decodeString(const QByteArray &token) {
        return QJsonDocument::fromJson("[" + token + "]").array().at(0).toString();
    }

    void value() {
        const char c = peek();
        if (c == '{') {
            object();
        } else if (c == '[') {
            array();
        } else if (c == '"') {
            stringToken();
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && QByteArrayView("+-.eE0123456789").contains(m_text[m_pos]))
                ++m_pos;
            // A path has no array index, so numbers below an array are left out, also those in
            // objects inside it. A repeated path keeps the last number.
            if (m_arrayDepth == 0)
                m_found.insert(m_path, m_text.mid(start, m_pos - start));
        } else {
            while (m_pos < m_text.size() && m_text[m_pos] >= 'a' && m_text[m_pos] <= 'z')
                ++m_pos; // true, false, null
        }
    }

    void object() {
        ++m_pos;
        if (peek() == '}') {
            ++m_pos;
            return;
        }
        for (;;) {
            peek();
            // The key is on the path exactly while its value is scanned, so a nested "id" is
            // stored under "organization", "id".
            m_path.append(decodeString(stringToken()));
            peek(); // the colon
            ++m_pos;
            value();
            m_path.removeLast();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            ++m_pos; // the closing brace
            return;
        }
    }

    void array() {
        ++m_pos;
        ++m_arrayDepth;
        if (peek() == ']') {
            ++m_pos;
        } else {
            for (;;) {
                value();
                // Looked at before the step, which passes either the comma or the closing bracket.
                const bool more = peek() == ',';
                ++m_pos;
                if (!more)
                    break;
            }
        }
        --m_arrayDepth;
    }

    const QByteArray &m_text;
    qsizetype m_pos = 0;
    int m_arrayDepth = 0;
    QStringList m_path;
    QMap<QStringList, QByteArray> m_found;
};

} // namespace

Result<QMap<QStringList, QByteArray>> numberLexemes(const QByteArray &utf8Json) {
    QJsonParseError error;
    QJsonDocument::fromJson(utf8Json, &error);
    if (error.error != QJsonParseError::NoError)
        return notJson(error);
    return LexemeScanner(utf8Json).scan();
}

bool isIntegerLexeme(const QByteArray &lexeme) {
    // Accepts 0 and -12; refuses 1.0, 1e2 and 007. Size is not checked, so a match may still
    // exceed 64 bits.
    static const QRegularExpression integer(QStringLiteral("^-?(0|[1-9][0-9]*)$"));
    return integer.match(QString::fromLatin1(lexeme)).hasMatch();
}

} // namespace JsonText
