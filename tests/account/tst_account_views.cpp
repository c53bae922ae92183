#include "HttpsTestServer.h"
#include "JsonText.h"
#include "QmlTestEngine.h"
#include "Settings.h"
#include "TestStore.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>
#include <vector>

using Response = HttpsTestServer::Response;

// The account API that the views sign in against: a real HTTPS server on loopback
// whose login answer the QML test chooses, and the Store's captured output.
class AccountViewHelper : public QObject {
    Q_OBJECT

public:
    explicit AccountViewHelper(QObject *parent = nullptr)
        : QObject(parent) {
        m_server.listen();
        m_settings = Settings({}, m_server.hostAndPort(), {});
        m_store =
            std::make_unique<TestStore>([this](const Services &services) { return services.with(m_settings); });
        answerLogins(false);
    }

    Store &store() { return m_store->store(); }

    /// From now on a login with any texts is accepted for an account of this name, or refused with 401.
    Q_INVOKABLE void answerLogins(bool accept, const QString &name = QStringLiteral("Jane Doe")) {
        const QByteArray account = R"({"id":42,"username":"jdoe","active":true,"role":"technician","name":)" +
                                   JsonText::encodeValue(name) + "}";
        m_server.setRoutes({{"/auth/login", accept ? Response::json(200, R"({"jwt_token":"tok1"})")
                                                   : Response::json(401, "{}")},
                            {"/api/account/me", Response::json(200, account)}});
    }

    /// Signs in through the provider, as a completed form would.
    Q_INVOKABLE void signIn(const QString &name = QStringLiteral("Jane Doe")) {
        answerLogins(true, name);
        store().accountProvider()->login(QStringLiteral("jdoe"), QStringLiteral("secret"), [](bool) {});
    }

    Q_INVOKABLE int loginRequests() const { return int(m_server.requestedPaths().count("/auth/login")); }
    Q_INVOKABLE QString lastLoginBody() const {
        for (qsizetype i = m_server.requests().size() - 1; i >= 0; --i) {
            if (m_server.requests()[i].path == "/auth/login")
                return QString::fromUtf8(m_server.requests()[i].body);
        }
        return {};
    }
    Q_INVOKABLE QStringList printedLines() const { return m_store->printedLines(); }

private:
    HttpsTestServer m_server;
    Settings m_settings;
    std::unique_ptr<TestStore> m_store;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { TestCertificates::trustInThisProcess(); }

    void qmlEngineAvailable(QQmlEngine *engine) {
        // Each test file has an engine of its own: a fresh Store, server and sign-in state.
        auto *helper = new AccountViewHelper(engine);
        prepareQmlTestEngine(engine, &helper->store());
        engine->rootContext()->setContextProperty(QStringLiteral("helper"), helper);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_account_views, Setup)
#include "tst_account_views.moc"
