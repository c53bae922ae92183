#include "HttpsTestServer.h"

#include <QElapsedTimer>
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

    // The offer is real: a client that may speak HTTP/2 takes it (and the server, which
    // speaks only HTTP/1.1, closes that connection); one that asks for HTTP/1.1 gets it.
    void offersHttp2ThroughAlpn_data() {
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("clientAllowsHttp2");
        QTest::addColumn<QByteArray>("protocol");
        QTest::newRow("offered, client allows it") << true << true << QByteArray("h2");
        // Asked for HTTP/1.1 alone, the client offers nothing: nothing is agreed.
        QTest::newRow("offered, client asks for HTTP/1.1") << true << false << QByteArray();
        QTest::newRow("not offered") << false << true << QByteArray("http/1.1");
    }
    void offersHttp2ThroughAlpn() {
        QFETCH(bool, offered);
        QFETCH(bool, clientAllowsHttp2);
        QFETCH(QByteArray, protocol);
        HttpsTestServer server;
        server.setOffersHttp2(offered);
        QVERIFY(server.listen());
        server.setRoutes({{"/hello", HttpsTestServer::Response::ok("hi", "text/plain")}});

        QNetworkAccessManager manager;
        QNetworkRequest request(server.url(QStringLiteral("/hello")));
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, clientAllowsHttp2);
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QTRY_VERIFY(!server.requests().isEmpty());
        if (server.behindTlsFront() && !protocol.isEmpty() && server.requests().first().protocol.isEmpty())
            QSKIP("under Wine, Qt's Windows TLS client agrees no protocol through ALPN");
        QCOMPARE(server.requests().first().protocol, protocol);
        QCOMPARE(reply->error() == QNetworkReply::NoError, protocol != "h2");
    }

    void streamsBodies_data() {
        QTest::addColumn<HttpsTestServer::Response>("response");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QVariant>("contentLength"); // invalid: no header
        QTest::addColumn<int>("atLeastMs");

        HttpsTestServer::Response generated;
        generated.generatedBodyBytes = 3 * 1024 * 1024 + 5;
        QTest::newRow("generated, no length")
            << generated << QByteArray(3 * 1024 * 1024 + 5, 'x') << QVariant() << 0;
        HttpsTestServer::Response pieces = HttpsTestServer::Response::ok("abcdefghij");
        pieces.pieces = 3;
        pieces.pieceInterval = std::chrono::milliseconds(100);
        QTest::newRow("three pieces") << pieces << QByteArray("abcdefghij") << QVariant(10) << 200;
    }
    void streamsBodies() {
        QFETCH(HttpsTestServer::Response, response);
        QFETCH(QByteArray, body);
        QFETCH(QVariant, contentLength);
        QFETCH(int, atLeastMs);
        HttpsTestServer server;
        QVERIFY(server.listen());
        server.setRoutes({{"/body", response}});

        QNetworkAccessManager manager;
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QNetworkReply> reply(
            manager.get(QNetworkRequest(server.url(QStringLiteral("/body")))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(30000));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE_GE(clock.elapsed(), atLeastMs);
        QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).isValid(), contentLength.isValid());
        if (contentLength.isValid())
            QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(),
                     contentLength.toLongLong());
        QCOMPARE(reply->readAll(), body);
    }

    void announcesMoreThanItSends() {
        HttpsTestServer server;
        QVERIFY(server.listen());
        HttpsTestServer::Response announced = HttpsTestServer::Response::ok("abc");
        announced.announcedLength = 1000;
        server.setRoutes({{"/announced", announced}});

        QNetworkAccessManager manager;
        std::unique_ptr<QNetworkReply> reply(
            manager.get(QNetworkRequest(server.url(QStringLiteral("/announced")))));
        QTRY_COMPARE(reply->bytesAvailable(), 3);
        QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), 1000);
        // Then silence: the reply does not finish on its own.
        QTest::qWait(300);
        QVERIFY(!reply->isFinished());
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
        QCOMPARE_NE(reply->error(), QNetworkReply::NoError);
    }
};

QTEST_GUILESS_MAIN(TestHttpsTestServer)
#include "tst_httpstestserver.moc"
