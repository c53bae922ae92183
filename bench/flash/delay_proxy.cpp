// A loopback TCP relay that holds every byte for a fixed time in each direction: a far
// server's round trip, without its bandwidth limit. Usage:
//     bench_delay_proxy TARGET_PORT ROUND_TRIP_MS
// It relays connections to 127.0.0.1:TARGET_PORT, each byte passed on half the round
// trip after it arrived, and prints on standard output:
//     port <PORT>               once it listens
//     connection <N>            as it accepts its Nth connection
// It runs until its standard input closes.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <unistd.h>

namespace {

/// One direction of a relayed connection: what came in, each piece sent on once its
/// delay is over, in order.
class DelayedStream : public QObject {
public:
    DelayedStream(QTcpSocket *from, QTcpSocket *to, int delayMs, QObject *parent)
        : QObject(parent)
        , m_from(from)
        , m_to(to)
        , m_delayMs(delayMs) {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &DelayedStream::sendDue);
        connect(from, &QTcpSocket::readyRead, this, &DelayedStream::take);
        // What was on its way still arrives, then the far side is closed as this one was.
        connect(from, &QTcpSocket::disconnected, this, [this] {
            take();
            m_closed = true;
            sendDue();
        });
    }

private:
    void take() {
        // Closed, its bytes were all taken as they came (readyRead comes first).
        if (!m_from->isOpen())
            return;
        const QByteArray bytes = m_from->readAll();
        if (bytes.isEmpty())
            return;
        m_pending.push_back({QDeadlineTimer(m_delayMs, Qt::PreciseTimer), bytes});
        if (!m_timer.isActive())
            m_timer.start(int(m_pending.front().due.remainingTime()));
    }

    void sendDue() {
        while (!m_pending.empty() && m_pending.front().due.hasExpired()) {
            if (m_to)
                m_to->write(m_pending.front().bytes);
            m_pending.pop_front();
        }
        if (!m_pending.empty())
            m_timer.start(int(m_pending.front().due.remainingTime()));
        else if (m_closed && m_to)
            m_to->disconnectFromHost();
    }

    struct Piece {
        QDeadlineTimer due;
        QByteArray bytes;
    };
    QTcpSocket *m_from;
    QPointer<QTcpSocket> m_to;
    int m_delayMs;
    QTimer m_timer;
    std::deque<Piece> m_pending;
    bool m_closed = false;
};

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_delay_proxy TARGET_PORT ROUND_TRIP_MS\n");
        return 2;
    }
    const quint16 targetPort = QByteArray(argv[1]).toUShort();
    const int oneWayMs = QByteArray(argv[2]).toInt() / 2;
    QTcpServer server;
    int accepted = 0;
    QObject::connect(&server, &QTcpServer::newConnection, &app, [&] {
        while (QTcpSocket *client = server.nextPendingConnection()) {
            auto *upstream = new QTcpSocket(client);
            client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            upstream->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            new DelayedStream(client, upstream, oneWayMs, client);
            new DelayedStream(upstream, client, oneWayMs, client);
            QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            upstream->connectToHost(QHostAddress::LocalHost, targetPort);
            std::printf("connection %d\n", ++accepted);
            std::fflush(stdout);
        }
    });
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "bench_delay_proxy: cannot listen\n");
        return 1;
    }
    std::printf("port %d\n", server.serverPort());
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
