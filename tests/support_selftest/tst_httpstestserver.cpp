#include "HttpsTestServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

// The test server is what the download and account tests lean on: make sure that a
// client with default certificate checks reaches it, and that its scripted faults
// really happen.
class TestHttpsTestServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(TestCertificates::get(), "could not make test certificates with openssl");
        TestCertificates::trustInThisProcess();
    }

    void answersWithDefaultCertificateChecks() {
        HttpsTestServer server;
        QVERIFY(server.listen());
        server.setRoutes({{"/hello", HttpsTestServer::Response::ok("hi", "text/plain")}});

        QNetworkAccessManager manager;
        QNetworkRequest request(server.url(QStringLiteral("/hello")));
        request.setRawHeader("X-Probe", "1");
        std::unique_ptr<QNetworkReply> reply(manager.post(request, QByteArray("body")));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("hi"));
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().method, QByteArray("POST"));
        QCOMPARE(server.requests().first().headers.value("x-probe"), QByteArray("1"));
        QCOMPARE(server.requests().first().body, QByteArray("body"));
    }

    void cutsTheBodyShort() {
        HttpsTestServer server;
        QVERIFY(server.listen());
        HttpsTestServer::Response cut = HttpsTestServer::Response::ok(QByteArray(4096, 'x'));
        cut.cutAfterBodyBytes = 100;
        server.setRoutes({{"/cut", cut}});

        QNetworkAccessManager manager;
        std::unique_ptr<QNetworkReply> reply(
            manager.get(QNetworkRequest(server.url(QStringLiteral("/cut")))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QVERIFY(reply->error() != QNetworkReply::NoError);
    }
};

QTEST_GUILESS_MAIN(TestHttpsTestServer)
#include "tst_httpstestserver.moc"
