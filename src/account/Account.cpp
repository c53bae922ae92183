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

template <typename T> std::optional<T> finish(const StrictReader &reader, T record, QString *error) {
    if (reader.failed()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return record;
}

QJsonValue orNull(const std::optional<QString> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<qint64> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

std::optional<Organization> readOrganization(const QJsonObject &object, const QString &prefix,
                                             QString *error) {
    StrictReader reader(object, prefix);
    Organization organization;
    organization.id = reader.requiredInteger(QStringLiteral("id"));
    organization.name = reader.requiredString(QStringLiteral("name"));
    return finish(reader, organization, error);
}

} // namespace

std::optional<Organization> Organization::fromJson(const QJsonObject &object, QString *error) {
    return readOrganization(object, {}, error);
}

QJsonObject Organization::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

std::optional<Account> Account::fromJson(const QJsonObject &object, QString *error) {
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
        QString nestedError;
        account.organization = readOrganization(*nested, QStringLiteral("organization."), &nestedError);
        if (!account.organization)
            reader.failWith(nestedError);
    }
    return finish(reader, account, error);
}

std::optional<Account> Account::fromJsonText(const QByteArray &utf8Json, QString *error) {
    auto refuse = [error](const QString &reason) {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    const std::optional<QJsonObject> object = JsonText::parseObject(utf8Json, error);
    if (!object)
        return std::nullopt;

    const auto lexemes = JsonText::numberLexemes(utf8Json);
    const QList<QStringList> integerPaths{{QStringLiteral("id")},
                                          {QStringLiteral("yard_id")},
                                          {QStringLiteral("carrier_id")},
                                          {QStringLiteral("organization"), QStringLiteral("id")}};
    for (const QStringList &path : integerPaths) {
        const auto lexeme = lexemes->constFind(path);
        if (lexeme != lexemes->cend() && !JsonText::isIntegerLexeme(*lexeme))
            return refuse(QStringLiteral("\"%1\" is not an integer").arg(path.join(QLatin1Char('.'))));
    }
    return fromJson(*object, error);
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
