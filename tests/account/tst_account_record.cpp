#include "Account.h"
#include "AccountJsonText.h"
#include "JsonText.h"

#include <QJsonDocument>
#include <QTest>

// The account record as the account API sends it: which objects are taken, which are
// refused, and what goes back out.
class TestAccountRecord : public QObject {
    Q_OBJECT

private:
    static QByteArray fullAccount() {
        return R"({"id":42,"username":"jdoe","active":true,"role":"technician","email":"j@example.org",)"
               R"("name":"Jane Doe","phone_number":"+1 555","language_code":"en","yard_id":7,"carrier_id":-3,)"
               R"("organization":{"id":9,"name":"Yard Co"}})";
    }

    static QByteArray minimalAccount(const QByteArray &extra = {}) {
        return R"({"id":1,"username":"u","active":false,"role":"r","name":"N")" + extra + "}";
    }

private slots:
    void acceptsGoodObjects_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("expectedText");

        QTest::newRow("all keys, nested organization") << fullAccount() << fullAccount();
        QTest::newRow("optional keys missing become null")
            << minimalAccount()
            << QByteArray(R"({"id":1,"username":"u","active":false,"role":"r","email":null,"name":"N",)"
                          R"("phone_number":null,"language_code":null,"yard_id":null,"carrier_id":null})");
        QTest::newRow("organization null is left out")
            << minimalAccount(R"(,"organization":null)")
            << QByteArray(R"({"id":1,"username":"u","active":false,"role":"r","email":null,"name":"N",)"
                          R"("phone_number":null,"language_code":null,"yard_id":null,"carrier_id":null})");
        QTest::newRow("extra keys are ignored")
            << minimalAccount(R"(,"avatar":[1.5,{"id":"x"}],"settings":{"id":2.5},"score":0.5)")
            << QByteArray(R"({"id":1,"username":"u","active":false,"role":"r","email":null,"name":"N",)"
                          R"("phone_number":null,"language_code":null,"yard_id":null,"carrier_id":null})");
        QTest::newRow("64-bit extremes and empty texts")
            << QByteArray(R"({"id":9223372036854775807,"username":"","active":true,"role":"","name":"",)"
                          R"("yard_id":-9223372036854775808,"organization":{"name":"O","id":0}})")
            << QByteArray(
                   R"({"id":9223372036854775807,"username":"","active":true,"role":"","email":null,)"
                   R"("name":"","phone_number":null,"language_code":null,"yard_id":-9223372036854775808,)"
                   R"("carrier_id":null,"organization":{"id":0,"name":"O"}})");
        // Plain literals here: moc misreads a raw string that ends in a backslash escape.
        QTest::newRow("escapes and non-ASCII survive")
            << minimalAccount(",\"email\":\"a\\\"b\\\\c\\u00e9\\n\"")
            << QByteArray("{\"id\":1,\"username\":\"u\",\"active\":false,\"role\":\"r\","
                          "\"email\":\"a\\\"b\\\\c\xC3\xA9\\n\",\"name\":\"N\",\"phone_number\":null,"
                          "\"language_code\":null,\"yard_id\":null,\"carrier_id\":null}");
        QTest::newRow("white space around numbers")
            << QByteArray(
                   " {\"id\" :\t12 ,\"username\":\"u\",\"active\":false,\"role\":\"r\",\"name\":\"N\"}\n")
            << QByteArray(R"({"id":12,"username":"u","active":false,"role":"r","email":null,"name":"N",)"
                          R"("phone_number":null,"language_code":null,"yard_id":null,"carrier_id":null})");
    }

    void acceptsGoodObjects() {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, expectedText);

        const Result<Account> read = Account::fromJsonText(json);
        if (!read.ok())
            QFAIL(qPrintable(read.failure().reason));
        const Account &account = read.value();
        QCOMPARE(toJsonText(account), expectedText);
        // toJson carries the same members (QJsonObject only sorts them).
        QCOMPARE(account.toJson(), QJsonDocument::fromJson(expectedText).object());
        // A record read back from its own text is the same record.
        const Result<Account> readBack = Account::fromJsonText(toJsonText(account));
        QVERIFY(readBack.ok());
        QCOMPARE(readBack.value(), account);
    }

    void fullAccountFields() {
        const Result<Account> read = Account::fromJsonText(fullAccount());
        QVERIFY(read.ok());
        const Account &account = read.value();
        QCOMPARE(account.id, 42);
        QCOMPARE(account.username, QStringLiteral("jdoe"));
        QVERIFY(account.active);
        QCOMPARE(account.role, QStringLiteral("technician"));
        QCOMPARE(account.email, QStringLiteral("j@example.org"));
        QCOMPARE(account.name, QStringLiteral("Jane Doe"));
        QCOMPARE(account.phoneNumber, QStringLiteral("+1 555"));
        QCOMPARE(account.languageCode, QStringLiteral("en"));
        QCOMPARE(account.yardId, 7);
        QCOMPARE(account.carrierId, -3);
        QVERIFY(account.organization);
        QCOMPARE(account.organization->id, 9);
        QCOMPARE(account.organization->name, QStringLiteral("Yard Co"));
        QCOMPARE(toJsonText(*account.organization), QByteArray(R"({"id":9,"name":"Yard Co"})"));
        QCOMPARE(account.toVariantMap().value(QStringLiteral("name")).toString(), QStringLiteral("Jane Doe"));
    }

    void refusesBadObjects_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("reason");

        auto replaced = [](const char *key, const char *value) {
            QByteArray json = fullAccount();
            const QByteArray marker = QByteArray("\"") + key + "\":";
            const qsizetype start = json.indexOf(marker) + marker.size();
            qsizetype end = start;
            int depth = 0;
            while (depth > 0 || (json[end] != ',' && json[end] != '}')) {
                depth += json[end] == '{' ? 1 : json[end] == '}' ? -1 : 0;
                ++end;
            }
            return json.replace(start, end - start, value);
        };
        auto without = [](const char *key) {
            const QJsonObject object = QJsonDocument::fromJson(fullAccount()).object();
            QJsonObject copy = object;
            copy.remove(QLatin1String(key));
            return QJsonDocument(copy).toJson(QJsonDocument::Compact);
        };

        for (const char *key : {"id", "username", "active", "role", "name"}) {
            QTest::addRow("%s missing", key)
                << without(key) << QStringLiteral("\"%1\" is missing or null").arg(key);
            QTest::addRow("%s null", key)
                << replaced(key, "null") << QStringLiteral("\"%1\" is missing or null").arg(key);
        }
        QTest::newRow("id as a string")
            << replaced("id", "\"42\"") << QStringLiteral("\"id\" is not an integer");
        QTest::newRow("id with a fraction")
            << replaced("id", "42.5") << QStringLiteral("\"id\" is not an integer");
        QTest::newRow("id written 42.0")
            << replaced("id", "42.0") << QStringLiteral("\"id\" is not an integer");
        QTest::newRow("id with an exponent")
            << replaced("id", "4.2e1") << QStringLiteral("\"id\" is not an integer");
        QTest::newRow("id written 42E0")
            << replaced("id", "42E0") << QStringLiteral("\"id\" is not an integer");
        QTest::newRow("id beyond 64 bits")
            << replaced("id", "9223372036854775808") << QStringLiteral("\"id\" is not an integer");
        QTest::newRow("id as a boolean")
            << replaced("id", "true") << QStringLiteral("\"id\" is not an integer");
        QTest::newRow("active as 1") << replaced("active", "1")
                                     << QStringLiteral("\"active\" is not a boolean");
        QTest::newRow("active as 0") << replaced("active", "0")
                                     << QStringLiteral("\"active\" is not a boolean");
        QTest::newRow("active as a string")
            << replaced("active", "\"true\"") << QStringLiteral("\"active\" is not a boolean");
        QTest::newRow("name as a number")
            << replaced("name", "12") << QStringLiteral("\"name\" is not a string");
        QTest::newRow("username as an object")
            << replaced("username", "{}") << QStringLiteral("\"username\" is not a string");
        QTest::newRow("email as a number")
            << replaced("email", "5") << QStringLiteral("\"email\" is not a string");
        QTest::newRow("phone number as a number")
            << replaced("phone_number", "5551234") << QStringLiteral("\"phone_number\" is not a string");
        QTest::newRow("language code as an array")
            << replaced("language_code", "[\"en\"]") << QStringLiteral("\"language_code\" is not a string");
        QTest::newRow("yard id as a string")
            << replaced("yard_id", "\"7\"") << QStringLiteral("\"yard_id\" is not an integer");
        QTest::newRow("carrier id written 3.0")
            << replaced("carrier_id", "3.0") << QStringLiteral("\"carrier_id\" is not an integer");
        QTest::newRow("organization as a string")
            << replaced("organization", "\"Yard Co\"") << QStringLiteral("\"organization\" is not an object");
        QTest::newRow("organization as an array")
            << replaced("organization", "[]") << QStringLiteral("\"organization\" is not an object");
        QTest::newRow("organization without id") << replaced("organization", R"({"name":"O"})")
                                                 << QStringLiteral("\"organization.id\" is missing or null");
        QTest::newRow("organization name null") << replaced("organization", R"({"id":1,"name":null})")
                                                << QStringLiteral("\"organization.name\" is missing or null");
        QTest::newRow("organization id written 1e0")
            << replaced("organization", R"({"id":1e0,"name":"O"})")
            << QStringLiteral("\"organization.id\" is not an integer");
        QTest::newRow("a later duplicate key decides")
            << QByteArray(fullAccount()).replace("{\"id\":42,", "{\"id\":42,\"id\":42.0,")
            << QStringLiteral("\"id\" is not an integer");
        QTest::newRow("not JSON") << QByteArray("{\"id\":1,") << QString();
        QTest::newRow("an array") << QByteArray("[" + fullAccount() + "]")
                                  << QStringLiteral("not a JSON object");
        QTest::newRow("empty text") << QByteArray() << QString();
    }

    void refusesBadObjects() {
        QFETCH(QByteArray, json);
        QFETCH(QString, reason);

        const Result<Account> read = Account::fromJsonText(json);
        QVERIFY(!read.ok());
        const QString error = read.failure().reason;
        if (reason.isEmpty())
            QVERIFY2(error.startsWith(QStringLiteral("not JSON")), qPrintable(error));
        else
            QCOMPARE(error, reason);
    }

    // A decoded object built in code: types are checked the same way.
    void decodedObjectsAreCheckedToo() {
        QJsonObject object = QJsonDocument::fromJson(fullAccount()).object();
        QVERIFY(Account::fromJson(object).ok());
        object.insert(QStringLiteral("yard_id"), 7.5);
        const Result<Account> account = Account::fromJson(object);
        QVERIFY(!account.ok());
        QCOMPARE(account.failure().reason, QStringLiteral("\"yard_id\" is not an integer"));
        const Result<Organization> stringId = Organization::fromJson(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("1")}, {QStringLiteral("name"), QStringLiteral("O")}});
        QVERIFY(!stringId.ok());
        QCOMPARE(stringId.failure().reason, QStringLiteral("\"id\" is not an integer"));
        const Result<Organization> numberName =
            Organization::fromJson(QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("name"), 2}});
        QVERIFY(!numberName.ok());
        QCOMPARE(numberName.failure().reason, QStringLiteral("\"name\" is not a string"));
    }

    void numberLexemes() {
        const auto lexemes =
            JsonText::numberLexemes(R"({"a":1.50,"b":{"c":-0,"d":[2e3,{"e":4}]},"f\/g":1E+2,"s":"3.0"})");
        QVERIFY(lexemes.ok());
        const QMap<QStringList, QByteArray> expected{{{"a"}, "1.50"}, {{"b", "c"}, "-0"}, {{"f/g"}, "1E+2"}};
        QCOMPARE(lexemes.value(), expected);
        const auto broken = JsonText::numberLexemes("{\"a\":}");
        QVERIFY(!broken.ok());
        QVERIFY2(broken.failure().reason.startsWith(QStringLiteral("not JSON: ")),
                 qPrintable(broken.failure().reason));
    }

    void integerLexemes_data() {
        QTest::addColumn<QByteArray>("lexeme");
        QTest::addColumn<bool>("integer");
        QTest::newRow("zero") << QByteArray("0") << true;
        QTest::newRow("minus zero") << QByteArray("-0") << true;
        QTest::newRow("negative") << QByteArray("-12") << true;
        QTest::newRow("fraction") << QByteArray("1.0") << false;
        QTest::newRow("exponent") << QByteArray("1e2") << false;
        QTest::newRow("upper exponent") << QByteArray("1E2") << false;
        QTest::newRow("leading zero") << QByteArray("01") << false;
        QTest::newRow("plus") << QByteArray("+1") << false;
    }

    void integerLexemes() {
        QFETCH(QByteArray, lexeme);
        QFETCH(bool, integer);
        QCOMPARE(JsonText::isIntegerLexeme(lexeme), integer);
    }

    void orderedObjectKeepsKeyOrder() {
        const QByteArray json = JsonText::OrderedObject()
                                    .add(QStringLiteral("username"), QStringLiteral("  spaced \"user\" "))
                                    .add(QStringLiteral("password"), QStringLiteral("p\u00e4ss\\"))
                                    .toCompactJson();
        QCOMPARE(json,
                 QByteArray("{\"username\":\"  spaced \\\"user\\\" \",\"password\":\"p\xC3\xA4ss\\\\\"}"));
    }
};

QTEST_GUILESS_MAIN(TestAccountRecord)
#include "tst_account_record.moc"
