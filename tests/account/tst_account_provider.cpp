#include "AccountProvider.h"
#include "HttpsTestServer.h"
#include "LinePattern.h"
#include "Settings.h"

#include <QBuffer>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <algorithm>
#include <memory>

using Response = HttpsTestServer::Response;

namespace {

const QByteArray janeDoe = R"({"id":42,"username":"jdoe","active":true,"role":"technician","email":null,)"
                           R"("name":"Jane Doe","organization":{"id":9,"name":"Yard Co"}})";

Response token(const QByteArray &value) {
    return Response::json(200, "{\"jwt_token\":" + value + "}");
}

// A provider talking to a real HTTPS server on loopback, with its standard output
// captured. It renews every two minutes, as the program's does, unless a test asks for less.
class Fixture {
public:
    explicit Fixture(std::chrono::milliseconds renewalPeriod = std::chrono::seconds(120)) {
        m_listening = server.listen();
        settings = Settings({}, server.hostAndPort(), {});
        m_output.open(QIODevice::ReadWrite);
        provider = std::make_unique<AccountProvider>(settings, m_output, nullptr, renewalPeriod);
        notifications = std::make_unique<QSignalSpy>(provider.get(), &AccountProvider::changed);
    }

    bool listening() const { return m_listening; }

    QStringList lines() const {
        QString text = QString::fromLocal8Bit(m_output.data());
        if (text.isEmpty())
            return {};
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text.split(QLatin1Char('\n')); // an empty line counts
    }

    /// Runs login and waits for its completion; none if it never completed.
    std::optional<bool> login(const QString &username = QStringLiteral("jdoe"),
                              const QString &password = QStringLiteral("secret")) {
        auto result = std::make_shared<std::optional<bool>>();
        provider->login(username, password, [result](bool ok) { *result = ok; });
        if (!QTest::qWaitFor([&] { return result->has_value(); }, 30000))
            return std::nullopt;
        return *result;
    }

    int requestsTo(const QByteArray &path) const { return int(server.requestedPaths().count(path)); }

    HttpsTestServer server;
    Settings settings;
    std::unique_ptr<AccountProvider> provider;
    std::unique_ptr<QSignalSpy> notifications;

private:
    bool m_listening = false;
    QBuffer m_output;
};

// Each expected line is compared whole, a '*' standing for text that Qt or the TLS
// library words in its own way (matchesLinePattern).
bool linesMatch(const QStringList &actual, const QStringList &expected) {
    if (actual.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        if (!matchesLinePattern(actual[i], expected[i]))
            return false;
    }
    return true;
}

} // namespace

class TestAccountProvider : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(TestCertificates::get(), "could not make test certificates with openssl");
        TestCertificates::trustInThisProcess();
    }

    void login_data() {
        QTest::addColumn<Response>("loginAnswer");
        QTest::addColumn<Response>("accountAnswer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<QByteArray>>("paths");
        QTest::addColumn<QVariant>("jwt"); // null: none
        QTest::addColumn<bool>("signedIn");

        const QList<QByteArray> both{"/auth/login", "/api/account/me"};
        const QList<QByteArray> loginOnly{"/auth/login"};
        const QVariant none = QVariant::fromValue(nullptr);
        const Response account = Response::json(200, janeDoe);
        Response cut = token("\"tok1\"");
        cut.cutAfterBodyBytes = 5;
        Response silent;
        silent.hang = true;

        QTest::newRow("login 200, account 200")
            << token("\"tok1\"") << account << true << QStringList{} << both << QVariant("tok1") << true;
        QTest::newRow("login 401") << Response::json(401, "{\"error\":\"bad credentials\"}") << account
                                   << false << QStringList{"401"} << loginOnly << none << false;
        QTest::newRow("login 302 is not followed")
            << Response::redirect("/api/account/me") << account << false << QStringList{"302"} << loginOnly
            << none << false;
        QTest::newRow("login 201 is not 200") << Response::json(201, "{\"jwt_token\":\"tok1\"}") << account
                                              << false << QStringList{"201"} << loginOnly << none << false;
        QTest::newRow("token null") << token("null") << account << false << QStringList{} << loginOnly << none
                                    << false;
        QTest::newRow("token missing") << Response::json(200, "{\"token\":\"tok1\"}") << account << false
                                       << QStringList{} << loginOnly << none << false;
        QTest::newRow("token empty keeps the empty token")
            << token("\"\"") << account << false << QStringList{} << loginOnly << QVariant("") << false;
        QTest::newRow("token a number")
            << token("5") << account << false
            << QStringList{"Unreadable answer from the account server: \"jwt_token\" is not a string"}
            << loginOnly << none << false;
        QTest::newRow("token with a line break") << token("\"tok\\r\\nX-Injected: 1\"") << account << false
                                                 << QStringList{"Unreadable answer from the account server: "
                                                                "\"jwt_token\" holds characters a header "
                                                                "cannot carry"}
                                                 << loginOnly << none << false;
        QTest::newRow("login body not JSON")
            << Response::json(200, "<html>ok</html>", "text/html") << account << false
            << QStringList{"Unreadable answer from the account server: not JSON: *"} << loginOnly << none
            << false;
        QTest::newRow("login body not an object")
            << Response::json(200, "[\"tok1\"]") << account << false
            << QStringList{"Unreadable answer from the account server: not a JSON object"} << loginOnly
            << none << false;
        QTest::newRow("login answer cut short")
            << cut << account << false
            << QStringList{"Account server not reachable: the transfer broke off (the server closed the "
                           "connection)"}
            << loginOnly << none << false;
        // Takes the request, then says nothing: the idle limit ends the wait.
        const QString silence = QStringLiteral("Account server not reachable: nothing received for 0.5 s");
        QTest::newRow("login server silent")
            << silent << account << false << QStringList{silence} << loginOnly << none << false;
        QTest::newRow("account server silent keeps the token")
            << token("\"tok1\"") << silent << false << QStringList{silence} << both << QVariant("tok1")
            << false;
        QTest::newRow("account 500 prints the body and keeps the token")
            << token("\"tok1\"") << Response::json(500, "Internal\r\nServer Error", "text/plain") << false
            << QStringList{"Internal Server Error"} << both << QVariant("tok1") << false;
        QTest::newRow("account 401 with an empty body")
            << token("\"tok1\"") << Response::withStatus(401, "Unauthorized") << false << QStringList{""}
            << both << QVariant("tok1") << false;
        QTest::newRow("account body not an object")
            << token("\"tok1\"") << Response::json(200, "[]") << false
            << QStringList{"Unreadable answer from the account server: not a JSON object"} << both
            << QVariant("tok1") << false;
        QTest::newRow("account refused by the record")
            << token("\"tok1\"") << Response::json(200, QByteArray(janeDoe).replace("42", "\"42\"")) << false
            << QStringList{"Unreadable answer from the account server: \"id\" is not an integer"} << both
            << QVariant("tok1") << false;
        // Bounded answers: a record or a token is a few hundred bytes.
        Response huge = Response::json(200, {});
        huge.generatedBodyBytes = 8 * 1024 * 1024;
        Response announcedHuge = token("\"tok1\"");
        announcedHuge.announcedLength = qint64(1) << 30;
        const QString tooLarge = QStringLiteral("Unreadable answer from the account server: larger than 64 KiB");
        QByteArray exactlyTheLimit = "{\"jwt_token\":\"tok1\"}";
        exactlyTheLimit.append(QByteArray(AccountProvider::answerLimit - exactlyTheLimit.size(), ' '));
        QTest::newRow("login answer larger than the limit, cut as it arrives")
            << huge << account << false << QStringList{tooLarge} << loginOnly << none << false;
        QTest::newRow("login answer announcing more than the limit")
            << announcedHuge << account << false << QStringList{tooLarge} << loginOnly << none << false;
        QTest::newRow("login answer of exactly the limit")
            << Response::json(200, exactlyTheLimit) << account << true << QStringList{} << both << QVariant("tok1")
            << true;
        QTest::newRow("account answer larger than the limit")
            << token("\"tok1\"") << huge << false << QStringList{tooLarge} << both << QVariant("tok1") << false;
        // Nesting is refused before anything parses it; the record itself nests two deep.
        const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
        const QString tooDeep = QStringLiteral("Unreadable answer from the account server: nested deeper than 32 levels");
        QTest::newRow("login answer nested 33 deep")
            << Response::json(200, "{\"jwt_token\":\"tok1\",\"x\":" + nested(32) + "}") << account << false
            << QStringList{tooDeep} << loginOnly << none << false;
        QTest::newRow("account record nested 33 deep")
            << token("\"tok1\"") << Response::json(200, QByteArray(janeDoe).replace("}}", "},\"x\":" + nested(32) + "}"))
            << false << QStringList{tooDeep} << both << QVariant("tok1") << false;
        QTest::newRow("account record nested 32 deep, brackets in strings not counted")
            << token("\"tok1\"")
            << Response::json(200, QByteArray(janeDoe).replace(
                                       "}}", "},\"x\":" + QByteArray(31, '[') + "\"[\\\"[\"" + QByteArray(31, ']') + "}"))
            << true << QStringList{} << both << QVariant("tok1") << true;
        // A refusal's body: one line, bounded, with no control character reaching the terminal.
        QTest::newRow("account refusal with control characters")
            << token("\"tok1\"")
            << Response::json(401, "Bad\x1b[31m token\x07\tend\r\nnext \xC2\x9B\x7f", "text/plain; charset=utf-8")
            << false << QStringList{"Bad\\x1B[31m token\\x07\\x09end next \\x9B\\x7F"} << both << QVariant("tok1")
            << false;
        Response endlessRefusal = Response::json(500, QByteArray(1024 * 1024, 'A'), "text/plain");
        endlessRefusal.announcedLength = qint64(1) << 30;
        QTest::newRow("account refusal longer than the limit, cut as it arrives")
            << token("\"tok1\"") << endlessRefusal << false
            << QStringList{QString(AccountProvider::bodyLineLimit, QLatin1Char('A')) + " ... (cut)"} << both
            << QVariant("tok1") << false;
        QTest::newRow("account refusal with a long body")
            << token("\"tok1\"") << Response::json(500, QByteArray(1024 * 1024, 'A'), "text/plain") << false
            << QStringList{QString(AccountProvider::bodyLineLimit, QLatin1Char('A')) + " ... (cut)"} << both
            << QVariant("tok1") << false;
        QTest::newRow("account id written with a fraction")
            << token("\"tok1\"") << Response::json(200, QByteArray(janeDoe).replace("42", "42.0")) << false
            << QStringList{"Unreadable answer from the account server: \"id\" is not an integer"} << both
            << QVariant("tok1") << false;
    }

    void login() {
        QFETCH(Response, loginAnswer);
        QFETCH(Response, accountAnswer);
        QFETCH(bool, result);
        QFETCH(QStringList, lines);
        QFETCH(QList<QByteArray>, paths);
        QFETCH(QVariant, jwt);
        QFETCH(bool, signedIn);

        Fixture f;
        QVERIFY(f.listening());
        f.server.setRoutes({{"/auth/login", loginAnswer}, {"/api/account/me", accountAnswer}});
        // A server that falls silent (or promises more than it sends) is given up soon.
        if (loginAnswer.hang || accountAnswer.hang || loginAnswer.announcedLength || accountAnswer.announcedLength)
            f.settings = Settings({}, f.server.hostAndPort(), {}, QStringLiteral("0.5"));

        QCOMPARE(f.login(), result);
        QVERIFY2(linesMatch(f.lines(), lines), qPrintable(f.lines().join(QLatin1Char('|'))));
        QCOMPARE(f.server.requestedPaths(), paths);
        QCOMPARE(f.provider->jwt().has_value(), !jwt.isNull());
        if (!jwt.isNull())
            QCOMPARE(*f.provider->jwt(), jwt.toString());
        QCOMPARE(f.provider->signedIn(), signedIn);
        QCOMPARE(f.provider->isRenewing(), signedIn);
        // Only a successful login is announced.
        QCOMPARE(f.notifications->size(), signedIn ? 1 : 0);
        if (signedIn) {
            QCOMPARE(f.provider->name(), QStringLiteral("Jane Doe"));
            QCOMPARE(f.provider->account()->organization->name, QStringLiteral("Yard Co"));
        }
    }

    void requestsCarryExactlyTheAgreedParts() {
        Fixture f;
        QVERIFY(f.listening());
        f.server.setRoutes(
            {{"/auth/login", token("\"tok1\"")}, {"/api/account/me", Response::json(200, janeDoe)}});

        // Texts are sent exactly as typed: spaces kept, quotes escaped, UTF-8.
        QCOMPARE(f.login(QStringLiteral("  "), QStringLiteral("p\"\u00e4ss")), true);
        QCOMPARE(f.server.requests().size(), 2);

        const HttpsTestServer::Request &login = f.server.requests()[0];
        QCOMPARE(login.method, QByteArray("POST"));
        QCOMPARE(login.path, QByteArray("/auth/login"));
        QCOMPARE(login.headers.value("accept"), QByteArray("application/json"));
        QCOMPARE(login.headers.value("content-type"), QByteArray("application/json; charset=utf-8"));
        QVERIFY(!login.headers.contains("authorization"));
        QCOMPARE(login.body, QByteArray("{\"username\":\"  \",\"password\":\"p\\\"\xC3\xA4ss\"}"));

        const HttpsTestServer::Request &account = f.server.requests()[1];
        QCOMPARE(account.method, QByteArray("GET"));
        QCOMPARE(account.path, QByteArray("/api/account/me"));
        QCOMPARE(account.headers.value("accept"), QByteArray("*/*"));
        QCOMPARE(account.headers.value("authorization"), QByteArray("Bearer tok1"));
        QVERIFY(account.body.isEmpty());

        // Nothing of the password or the token reaches standard output.
        QCOMPARE(f.lines(), QStringList{});
    }

    void bodyIsReadInItsCharset_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("expected");

        QTest::newRow("utf-8 named") << QByteArray("application/json; charset=utf-8")
                                     << QByteArray("Ren\xC3\xA9") << QStringLiteral("Ren\u00e9");
        QTest::newRow("quoted, upper case") << QByteArray("application/json;CHARSET=\"UTF-8\"")
                                            << QByteArray("Ren\xC3\xA9") << QStringLiteral("Ren\u00e9");
        QTest::newRow("iso-8859-1 named") << QByteArray("application/json; charset=iso-8859-1")
                                          << QByteArray("Ren\xE9") << QStringLiteral("Ren\u00e9");
        QTest::newRow("utf-16 named") << QByteArray("application/json; charset=utf-16le") << QByteArray()
                                      << QStringLiteral("Ren\u00e9");
        QTest::newRow("none named: ISO-8859-1") << QByteArray("application/json") << QByteArray("Ren\xC3\xA9")
                                                << QStringLiteral("Ren\u00c3\u00a9");
        QTest::newRow("unknown charset: ISO-8859-1")
            << QByteArray("application/json; charset=x-no-such-thing") << QByteArray("Ren\xE9")
            << QStringLiteral("Ren\u00e9");
    }

    void bodyIsReadInItsCharset() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, name);
        QFETCH(QString, expected);

        QByteArray body = QByteArray(janeDoe).replace("Jane Doe", name);
        if (name.isEmpty()) { // the whole body in UTF-16, as the content type says
            const QString text = QString::fromUtf8(janeDoe).replace(QStringLiteral("Jane Doe"), expected);
            body = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        }
        Fixture f;
        QVERIFY(f.listening());
        f.server.setRoutes({{"/auth/login", token("\"tok1\"")},
                            {"/api/account/me", Response::json(200, body, contentType)}});
        QCOMPARE(f.login(), true);
        QCOMPARE(f.provider->name(), expected);
    }

    void unusableHostOrServer_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("line");

        // A port that was free a moment ago: nothing listens there.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const QString closedPort = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
        probe.close();

        QTest::newRow("no host configured")
            << QString()
            << QStringLiteral("No server configured: set TESSARO_ACCOUNT_HOST to the server's host name "
                              "(host or host:port)");
        QTest::newRow("host with a path")
            << QStringLiteral("evil.example/x")
            << QStringLiteral("TESSARO_ACCOUNT_HOST is not a host name or host:port: \"evil.example/x\"");
        QTest::newRow("connection refused")
            << closedPort << QStringLiteral("Account server not reachable: connection refused");
        // Worded as a download's failure is: the TLS layer's complaint comes with it.
        QTest::newRow("certificate from an untrusted authority")
            << QStringLiteral("<untrusted>")
            << QStringLiteral("Account server not reachable: the server's certificate is not trusted (*)");
        QTest::newRow("idle limit malformed")
            << QStringLiteral("<idle:-1>")
            << QStringLiteral("TESSARO_NETWORK_IDLE_TIMEOUT_S is not a number of seconds from 0.001 to "
                              "2147483: \"-1\"");
    }

    void unusableHostOrServer() {
        QFETCH(QString, host);
        QFETCH(QString, line);

        Fixture f;
        HttpsTestServer untrusted(HttpsTestServer::Transport::TlsUntrusted);
        if (host.startsWith("<idle:")) {
            f.settings = Settings({}, f.server.hostAndPort(), {}, host.mid(6).chopped(1));
        } else if (host == "<untrusted>") {
            untrusted.setRoutes({{"/auth/login", token("\"tok1\"")}});
            QVERIFY(untrusted.listen());
            f.settings = Settings({}, untrusted.hostAndPort(), {});
        } else {
            f.settings = Settings({}, host, {});
        }
        QCOMPARE(f.login(), false);
        QVERIFY2(linesMatch(f.lines(), {line}), qPrintable(f.lines().join(QLatin1Char('|'))));
        QVERIFY(!f.provider->jwt());
        QCOMPARE(f.notifications->size(), 0);
    }

    void completionNeverArrivesInsideTheCall() {
        Fixture f;
        f.settings = Settings();
        bool completed = false;
        f.provider->login(QStringLiteral("u"), QStringLiteral("p"), [&](bool) { completed = true; });
        QVERIFY(!completed);
        QTRY_VERIFY(completed);
    }

    void getAccountWithoutTokenSendsNothing() {
        Fixture f;
        QVERIFY(f.listening());
        std::optional<std::optional<Account>> result;
        f.provider->getAccount([&](std::optional<Account> account) { result = account; });
        QVERIFY(result);
        QCOMPARE(*result, std::nullopt);
        QTest::qWait(50);
        QVERIFY(f.server.requests().isEmpty());
    }

    void aFailedLoginLeavesTheEarlierTokenUntilA200ReplacesIt() {
        Fixture f;
        QVERIFY(f.listening());
        QList<Response> loginAnswers{token("\"tok1\""), Response::json(401, "{}"), token("null")};
        f.server.setHandler([&](const HttpsTestServer::Request &request) {
            if (request.path == "/auth/login")
                return loginAnswers.takeFirst();
            return Response::json(500, "down");
        });
        QCOMPARE(f.login(), false);
        QCOMPARE(f.provider->jwt(), QStringLiteral("tok1"));
        QCOMPARE(f.login(), false);
        QCOMPARE(f.provider->jwt(), QStringLiteral("tok1"));
        QCOMPARE(f.login(), false);
        QCOMPARE(f.provider->jwt(), std::nullopt);
        QCOMPARE(f.lines(), (QStringList{"down", "401"}));
    }

    void renewalPresentsTheNewToken() {
        Fixture f(std::chrono::milliseconds(100));
        QVERIFY(f.listening());
        // A renewal's answer is the token after the one it presented: tokN gives tokN+1.
        // So tok3 is presented only once a renewal has presented tok2, the answer to the
        // first one, and then presented the answer it got. Renewals may overlap (a slow
        // server still answering one when the next is due) and reach the server out of
        // order, so the order of arrival says nothing.
        f.server.setHandler([&](const HttpsTestServer::Request &request) {
            if (request.path == "/auth/login")
                return token("\"tok1\"");
            if (request.path == "/api/account/me")
                return Response::json(200, janeDoe);
            const QByteArray presented = request.headers.value("authorization");
            const int generation = presented.mid(presented.indexOf("tok") + 3).toInt();
            return token("\"tok" + QByteArray::number(generation + 1) + "\"");
        });
        QCOMPARE(f.login(), true);
        const auto presentedTokens = [&f] {
            QSet<QByteArray> presented;
            for (const HttpsTestServer::Request &request : f.server.requests())
                if (request.path == "/auth/refresh-token")
                    presented.insert(request.headers.value("authorization"));
            return presented;
        };
        QTRY_VERIFY_WITH_TIMEOUT(presentedTokens().contains("Bearer tok3"), 30000);

        for (const HttpsTestServer::Request &request : f.server.requests()) {
            if (request.path != "/auth/refresh-token")
                continue;
            QCOMPARE(request.method, QByteArray("POST"));
            QCOMPARE(request.headers.value("accept"), QByteArray("application/json"));
            QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
            QCOMPARE(request.headers.value("content-length", "0"), QByteArray("0"));
            QVERIFY(request.body.isEmpty());
        }
        // Renewals change only the token: no announcement, no lines.
        QCOMPARE(f.notifications->size(), 1);
        QCOMPARE(f.lines(), QStringList{});
        QVERIFY(f.provider->signedIn());
    }

    void failedRenewalKeepsEverything_data() {
        QTest::addColumn<Response>("renewalAnswer");
        QTest::addColumn<QString>("line");

        Response cut = token("\"tok2\"");
        cut.cutAfterBodyBytes = 3;
        QTest::newRow("500") << Response::json(500, "{\"jwt_token\":\"tok2\"}")
                             << QStringLiteral("Token renewal refused by the account server");
        QTest::newRow("token null") << token("null")
                                    << QStringLiteral(
                                           "Unreadable answer from the account server: \"jwt_token\" is "
                                           "not a string");
        QTest::newRow("not JSON") << Response::json(200, "tok2")
                                  << QStringLiteral("Unreadable answer from the account server: not JSON: *");
        QTest::newRow("cut short")
            << cut
            << QStringLiteral("Account server not reachable: the transfer broke off (the server closed the "
                              "connection)");
    }

    void failedRenewalKeepsEverything() {
        QFETCH(Response, renewalAnswer);
        QFETCH(QString, line);

        Fixture f(std::chrono::milliseconds(100));
        QVERIFY(f.listening());
        f.server.setRoutes({{"/auth/login", token("\"tok1\"")},
                            {"/api/account/me", Response::json(200, janeDoe)},
                            {"/auth/refresh-token", renewalAnswer}});
        QCOMPARE(f.login(), true);
        QTRY_VERIFY_WITH_TIMEOUT(f.requestsTo("/auth/refresh-token") >= 2 && f.lines().size() >= 2, 30000);

        for (const HttpsTestServer::Request &request : f.server.requests()) {
            if (request.path == "/auth/refresh-token")
                QCOMPARE(request.headers.value("authorization"), QByteArray("Bearer tok1"));
        }
        // One line per failed renewal, and nothing else changes.
        QVERIFY2(linesMatch(f.lines().mid(0, 2), {line, line}), qPrintable(f.lines().join(QLatin1Char('|'))));
        QCOMPARE(f.provider->jwt(), QStringLiteral("tok1"));
        QVERIFY(f.provider->signedIn());
        QVERIFY(f.provider->isRenewing());
        QCOMPARE(f.notifications->size(), 1);
    }

    void logoutClearsAndStopsRenewal() {
        Fixture f(std::chrono::milliseconds(100));
        QVERIFY(f.listening());
        f.server.setRoutes({{"/auth/login", token("\"tok1\"")},
                            {"/api/account/me", Response::json(200, janeDoe)},
                            {"/auth/refresh-token", token("\"tok2\"")}});
        QCOMPARE(f.login(), true);
        const qsizetype requestsBefore = f.server.requests().size();

        f.provider->logout();
        QCOMPARE(f.notifications->size(), 2);
        QVERIFY(!f.provider->signedIn());
        QCOMPARE(f.provider->account(), std::nullopt);
        QCOMPARE(f.provider->jwt(), std::nullopt);
        QVERIFY(!f.provider->isRenewing());
        QVERIFY(f.provider->name().isEmpty());

        // Several periods later: no renewal went out, and logout itself sent nothing.
        QTest::qWait(500);
        QCOMPARE(f.server.requests().size(), requestsBefore);
    }

    // The server answers only after the user logged out: the answer must not bring a
    // token or an account back.
    void answersArrivingAfterLogoutAreDropped() {
        Fixture f;
        QVERIFY(f.listening());
        f.server.setRoutes({{"/auth/login", token("\"tok1\"")},
                            {"/api/account/me", Response::json(200, janeDoe)},
                            {"/auth/refresh-token", token("\"tok2\"")}});
        QCOMPARE(f.login(), true);

        connect(&f.server, &HttpsTestServer::requestReceived, f.provider.get(), &AccountProvider::logout);
        std::optional<std::optional<QString>> renewed;
        f.provider->refreshJWT(QStringLiteral("tok1"), [&](std::optional<QString> t) { renewed = t; });
        QTRY_VERIFY_WITH_TIMEOUT(renewed.has_value(), 30000);
        QCOMPARE(*renewed, std::nullopt);
        QCOMPARE(f.provider->jwt(), std::nullopt);

        // A login answered after a logout completes with false.
        QCOMPARE(f.login(), false);
        QVERIFY(!f.provider->signedIn());
        QCOMPARE(f.provider->jwt(), std::nullopt);
        QVERIFY(!f.provider->isRenewing());
        QCOMPARE(f.lines(), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestAccountProvider)
#include "tst_account_provider.moc"
