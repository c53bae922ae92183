#include "HttpsTestServer.h"
#include "LoginFormController.h"
#include "Settings.h"
#include "StoreWiring.h"
#include "TestStore.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using Response = HttpsTestServer::Response;

// The login form's submission rules, and what becomes of an answer that arrives after
// the form has gone.
class TestLoginForm : public QObject {
    Q_OBJECT

private:
    void makeStore(bool acceptLogins) {
        m_server = std::make_unique<HttpsTestServer>();
        QVERIFY(m_server->listen());
        m_settings = Settings({}, m_server->hostAndPort(), {});
        m_store =
            std::make_unique<TestStore>([this](const Services &services) { return services.with(m_settings); });
        m_server->setRoutes(
            {{"/auth/login",
              acceptLogins ? Response::json(200, R"({"jwt_token":"tok1"})") : Response::json(401, "{}")},
             {"/api/account/me",
              Response::json(200, R"({"id":1,"username":"u","active":true,"role":"r","name":"N"})")}});
    }

    std::unique_ptr<HttpsTestServer> m_server;
    Settings m_settings;
    std::unique_ptr<TestStore> m_store;

private slots:
    void initTestCase() {
        QVERIFY2(TestCertificates::get(), "could not make test certificates with openssl");
        TestCertificates::trustInThisProcess();
    }

    void cleanup() { m_store.reset(); }

    void emptyTextsStartNothing_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("starts");

        QTest::newRow("both empty") << QString() << QString() << false;
        QTest::newRow("no user name") << QString() << QStringLiteral("pw") << false;
        QTest::newRow("no password") << QStringLiteral("u") << QString() << false;
        QTest::newRow("spaces are text") << QStringLiteral(" ") << QStringLiteral(" ") << true;
    }

    void emptyTextsStartNothing() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, starts);

        makeStore(false);
        if (QTest::currentTestFailed())
            return;
        LoginFormController form;
        wire(form, m_store->store());
        QSignalSpy finished(&form, &LoginFormController::finished);
        QCOMPARE(form.submit(username, password, LoginFormController::Path::Button), starts);
        QCOMPARE(form.isLoading(), starts);
        if (starts)
            QVERIFY(finished.wait(20000));
        QCOMPARE(m_server->requests().size(), starts ? 1 : 0);
        QCOMPARE(form.hasError(), starts);
        QVERIFY(!form.isLoading());
    }

    void oneAttemptAtATime() {
        makeStore(false);
        if (QTest::currentTestFailed())
            return;
        LoginFormController form;
        wire(form, m_store->store());
        QSignalSpy finished(&form, &LoginFormController::finished);
        QVERIFY(form.submit(QStringLiteral("u"), QStringLiteral("p"), LoginFormController::Path::Enter));
        QVERIFY(!form.submit(QStringLiteral("u"), QStringLiteral("p"), LoginFormController::Path::Button));
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(m_server->requests().size(), 1);
        // The Enter path prints no result; the provider's status line is all.
        QCOMPARE(m_store->printedLines(), QStringList{"401"});
        // The error stays while the form lives, also across a new attempt.
        QVERIFY(form.submit(QStringLiteral("u"), QStringLiteral("p"), LoginFormController::Path::Button));
        QVERIFY(form.hasError());
        QVERIFY(finished.wait(20000));
        QCOMPARE(m_store->printedLines(), (QStringList{"401", "401", "false"}));
    }

    void answerAfterTheFormIsGone() {
        makeStore(true);
        if (QTest::currentTestFailed())
            return;
        AccountProvider *provider = m_store->store().accountProvider();
        QSignalSpy changed(provider, &AccountProvider::changed);
        {
            LoginFormController form;
            wire(form, m_store->store());
            QVERIFY(form.submit(QStringLiteral("u"), QStringLiteral("p"), LoginFormController::Path::Button));
        }
        // The provider signs in regardless; the button's result is still reported.
        QVERIFY(changed.wait(20000));
        QVERIFY(provider->signedIn());
        QTRY_COMPARE(m_store->printedLines(), QStringList{"true"});
    }
};

QTEST_GUILESS_MAIN(TestLoginForm)
#include "tst_login_form.moc"
