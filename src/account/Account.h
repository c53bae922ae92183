#pragma once

#include "Result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

/// The organization an account belongs to.
struct Organization {
    qint64 id = 0;
    QString name;

    /// Builds the record from a decoded object; a failure that names the key when one
    /// is missing or of the wrong JSON type.
    static Result<Organization> fromJson(const QJsonObject &object);
    /// The same keys as a QJsonObject (which keeps them sorted).
    QJsonObject toJson() const;

    friend bool operator==(const Organization &, const Organization &) = default;
};

/// The signed-in user's record as the account API's "api/account/me" returns it.
/// A plain value: built once and not changed afterwards.
struct Account {
    qint64 id = 0;
    QString username;
    bool active = false;
    QString role;
    std::optional<QString> email;
    QString name;
    std::optional<QString> phoneNumber;
    std::optional<QString> languageCode;
    std::optional<qint64> yardId;
    std::optional<qint64> carrierId;
    std::optional<Organization> organization;

    /// Builds the record from a decoded object with strict JSON types: integers,
    /// strings and booleans as such (no numbers from strings, no booleans from 0 or 1),
    /// required keys present and not null. Otherwise a failure whose reason is the
    /// first fault ("\"id\" is missing or null"); there is no partial record. A decoded
    /// object cannot tell 1.0 from 1 (the parser already made both the integer 1): use
    /// fromJsonText for text from the wire.
    static Result<Account> fromJson(const QJsonObject &object);
    /// Parses UTF-8 JSON text that must hold an object nested at most
    /// JsonText::maxNesting deep, refuses integer fields written with a fraction or an
    /// exponent, then builds the record as fromJson does.
    static Result<Account> fromJsonText(const QByteArray &utf8Json);

    /// The same keys as a QJsonObject (which keeps them sorted); absent optional
    /// fields are null, "organization" appears only when there is one.
    QJsonObject toJson() const;
    /// The record for views, keyed like the JSON.
    QVariantMap toVariantMap() const;

    friend bool operator==(const Account &, const Account &) = default;
};
