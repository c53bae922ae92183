#pragma once

#include "Account.h"

#include <QByteArray>

/// Compact JSON text with the keys in record order: "id", "username", "active",
/// "role", "email", "name", "phone_number", "language_code", "yard_id", "carrier_id",
/// then "organization" ("id", "name") when there is one; absent optional fields are
/// null. What the stand-in account API answers, and what the record tests compare.
QByteArray toJsonText(const Account &account);
/// Compact JSON text with the keys in record order: "id", "name".
QByteArray toJsonText(const Organization &organization);
