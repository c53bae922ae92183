#include "Account.h"

#include "JsonText.h"

#include <QJsonValue>
#include <QVariant>

namespace {

// Reading one record: the first failure is kept and every later read is skipped, so
// the caller can read all fields in a row and check once at the end.
class StrictReader {
public:
    StrictReader(const QJsonObject &object, QString prefix = {})
        : m_object(object)
        , m_prefix(std::move(prefix)) {}

    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }

    qint64 requiredInteger(const QString &key) { return optionalInteger(key, true).value_or(0); }
    QString requiredString(const QString &key) { return optionalString(key, true).value_or(QString()); }

    bool requiredBool(const QString &key) {
        const QJsonValue value = present(key, true);
        if (value.isUndefined())
            return false;
        if (!value.isBool()) {
            fail(key, "a boolean");
            return false;
        }
        return value.toBool();
    }

    std::optional<qint64> optionalInteger(const QString &key, bool required = false) {
        const QJsonValue value = present(key, required);
        if (value.isUndefined())
            return std::nullopt;
        // The parser stores a number written without fraction or exponent that fits
        // 64 bits as an integer; anything else is a double.
        if (!value.isDouble() || value.toVariant().typeId() != QMetaType::LongLong) {
            fail(key, "an integer");
            return std::nullopt;
        }
        return value.toInteger();
    }

    std::optional<QString> optionalString(const QString &key, bool required = false) {
        const QJsonValue value = present(key, required);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isString()) {
            fail(key, "a string");
            return std::nullopt;
        }
        return value.toString();
    }

    std::optional<QJsonObject> optionalObject(const QString &key) {
        const QJsonValue value = present(key, false);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isObject()) {
            fail(key, "an object");
            return std::nullopt;
        }
        return value.toObject();
    }

    void failWith(const QString &error) {
        if (!failed())
            m_error = error;
    }

private:
    // Undefined stands for "nothing to read": already failed, or null/missing.
    QJsonValue present(const QString &key, bool required) {
        if (failed())
            return QJsonValue::Undefined;
        const QJsonValue value = m_object.value(key);
        if (value.isNull() || value.isUndefined()) {
            if (required)
                failWith(QStringLiteral("\"%1%2\" is missing or null").arg(m_prefix, key));
            return QJsonValue::Undefined;
        }
        return value;
    }

    void fail(const QString &key, const char *expected) {
        failWith(QStringLiteral("\"%1%2\" is not %3").arg(m_prefix, key, QLatin1String(expected)));
    }

    const QJsonObject &m_object;
    QString m_prefix;
    QString m_error;
};

template <typename T> Result<T> finish(const StrictReader &reader, T record) {
    if (reader.failed())
        return Failure{reader.error()};
    return record;
}

QJsonValue orNull(const std::optional<QString> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<qint64> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

Result<Organization> readOrganization(const QJsonObject &object, const QString &prefix) {
    StrictReader reader(object, prefix);
    Organization organization;
    organization.id = reader.requiredInteger(QStringLiteral("id"));
    organization.name = reader.requiredString(QStringLiteral("name"));
    return finish(reader, organization);
}

} // namespace

Result<Organization> Organization::fromJson(const QJsonObject &object) {
    return readOrganization(object, {});
}

QJsonObject Organization::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

Result<Account> Account::fromJson(const QJsonObject &object) {
    StrictReader reader(object);
    Account account;
    account.id = reader.requiredInteger(QStringLiteral("id"));
    account.username = reader.requiredString(QStringLiteral("username"));
    account.active = reader.requiredBool(QStringLiteral("active"));
    account.role = reader.requiredString(QStringLiteral("role"));
    account.email = reader.optionalString(QStringLiteral("email"));
    account.name = reader.requiredString(QStringLiteral("name"));
    account.phoneNumber = reader.optionalString(QStringLiteral("phone_number"));
    account.languageCode = reader.optionalString(QStringLiteral("language_code"));
    account.yardId = reader.optionalInteger(QStringLiteral("yard_id"));
    account.carrierId = reader.optionalInteger(QStringLiteral("carrier_id"));
    if (const std::optional<QJsonObject> nested = reader.optionalObject(QStringLiteral("organization"))) {
        const Result<Organization> organization = readOrganization(*nested, QStringLiteral("organization."));
        if (organization.ok())
            account.organization = organization.value();
        else
            reader.failWith(organization.failure().reason);
    }
    return finish(reader, account);
}

Result<Account> Account::fromJsonText(const QByteArray &utf8Json) {
    const Result<QJsonObject> object = JsonText::parseObject(utf8Json);
    if (!object.ok())
        return object.failure();

    // Valid JSON, as the parse above found.
    const QMap<QStringList, QByteArray> lexemes = JsonText::numberLexemes(utf8Json).value();
    const QList<QStringList> integerPaths{{QStringLiteral("id")},
                                          {QStringLiteral("yard_id")},
                                          {QStringLiteral("carrier_id")},
                                          {QStringLiteral("organization"), QStringLiteral("id")}};
    for (const QStringList &path : integerPaths) {
        const auto lexeme = lexemes.constFind(path);
        if (lexeme != lexemes.cend() && !JsonText::isIntegerLexeme(*lexeme))
            return Failure{QStringLiteral("\"%1\" is not an integer").arg(path.join(QLatin1Char('.')))};
    }
    return fromJson(object.value());
}

QJsonObject Account::toJson() const {
    QJsonObject object{{QStringLiteral("id"), id},
                       {QStringLiteral("username"), username},
                       {QStringLiteral("active"), active},
                       {QStringLiteral("role"), role},
                       {QStringLiteral("email"), orNull(email)},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("phone_number"), orNull(phoneNumber)},
                       {QStringLiteral("language_code"), orNull(languageCode)},
                       {QStringLiteral("yard_id"), orNull(yardId)},
                       {QStringLiteral("carrier_id"), orNull(carrierId)}};
    if (organization)
        object.insert(QStringLiteral("organization"), organization->toJson());
    return object;
}

QVariantMap Account::toVariantMap() const {
    return toJson().toVariantMap();
}
