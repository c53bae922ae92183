/*
 * Turns account and organization records into compact JSON text by adding the fields one by one to
 * an ordered object, so the order of the add() calls is the order of the keys. An account's
 * organization is written by the second overload and put in as finished text.
 */
#include "AccountJsonText.h"

#include "JsonText.h"

#include <QJsonValue>

namespace {
// An absent value becomes an explicit null, so its key still appears in the text.
template <typename T> QJsonValue orNull(const std::optional<T> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
} // namespace

QByteArray toJsonText(const Account &account) {
    JsonText::OrderedObject object;
    object.add(QStringLiteral("id"), account.id)
        .add(QStringLiteral("username"), account.username)
        .add(QStringLiteral("active"), account.active)
        .add(QStringLiteral("role"), account.role)
        .add(QStringLiteral("email"), orNull(account.email))
        .add(QStringLiteral("name"), account.name)
        .add(QStringLiteral("phone_number"), orNull(account.phoneNumber))
        .add(QStringLiteral("language_code"), orNull(account.languageCode))
        .add(QStringLiteral("yard_id"), orNull(account.yardId))
        .add(QStringLiteral("carrier_id"), orNull(account.carrierId));
    // Unlike the optional fields above, an absent organization leaves out its key altogether.
    if (account.organization)
        object.addRaw(QStringLiteral("organization"), toJsonText(*account.organization));
    return object.toCompactJson();
}

QByteArray toJsonText(const Organization &organization) {
    return JsonText::OrderedObject()
        .add(QStringLiteral("id"), organization.id)
        .add(QStringLiteral("name"), organization.name)
        .toCompactJson();
}
