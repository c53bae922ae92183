// "Download Files" from a far server: its four files through a relay on loopback that
// holds every byte 25 ms each way (a 50 ms round trip), next to curl fetching the same
// files in one call over the same relay, in the same run. Each connection to a far
// server costs round trips before its first byte (TCP, then TLS), so what counts here
// is how many connections a step opens. It is measured twice: against a server that
// keeps a connection open for the next file, as most do (the goal is for this one), and
// against one that closes after every answer, where nobody can reuse a connection.
// The sizes are those of a real board's images. Rounds alternate step and curl;
// figures are medians, and the relay counts the connections each one opened.
#include "BenchMeasures.h"
#include "BenchReport.h"
#include "FileServerProcess.h"
#include "FlashPageWindow.h"
#include "ProgramStart.h"
#include "ServedRun.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace BenchMeasures;

namespace {

constexpr int rounds = 5;
constexpr int roundTripMs = 50;

struct ServedImage {
    QString path;
    qsizetype bytes;
};
const QList<ServedImage> images = {
    {QStringLiteral("/firmware.bin"), 1200 * 1024},
    {QStringLiteral("/bootloaders/boot_app0.bin"), 8 * 1024},
    {QStringLiteral("/bootloaders/bootloader_dio_40m.bin"), 17 * 1024},
    {QStringLiteral("/bootloaders/partitions.bin"), 3 * 1024},
};

bool writeImages(const QString &root) {
    for (const ServedImage &image : images) {
        QByteArray bytes(image.bytes, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        if (!ServedRun::writeFile(root + image.path, bytes))
            return false;
    }
    return true;
}

/// The relay (bench_delay_proxy) in front of a server, run as a child process.
class DelayRelay {
public:
    explicit DelayRelay(quint16 targetPort) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TESSARO_BENCH_DELAY_PROXY),
                        {QString::number(targetPort), QString::number(roundTripMs)});
        while (m_port == 0 && m_process.waitForReadyRead(10'000))
            readLines();
    }
    ~DelayRelay() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool ready() const { return m_port != 0; }
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    /// Connections accepted so far (as the relay last said).
    int connections() {
        m_process.waitForReadyRead(0);
        readLines();
        return m_connections;
    }

private:
    void readLines() {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("port "))
                m_port = line.mid(5).toUShort();
            else if (line.startsWith("connection "))
                m_connections = line.mid(11).toInt();
        }
    }
    QProcess m_process;
    quint16 m_port = 0;
    int m_connections = 0;
};

struct LinkFigures {
    double stepSeconds = -1;
    double curlSeconds = -1;
    double stepConnections = 0;
    double curlConnections = 0;
};

/// Rounds of the step and of curl through a relay in front of a server of this kind.
std::optional<LinkFigures> measure(const QString &root, const QString &curl,
                                   FileServerProcess::Connections kind) {
    FileServerProcess server(root, {}, kind);
    if (!server.usable())
        return std::nullopt;
    DelayRelay relay(server.hostAndPort().section(QLatin1Char(':'), 1).toUShort());
    if (!relay.ready()) {
        qCritical("the delaying relay did not start");
        return std::nullopt;
    }
    FlashPageWindow page(relay.hostAndPort());
    if (!page.loaded()) {
        qCritical("the program's window did not load");
        return std::nullopt;
    }
    settle(500);
    QTemporaryDir curlTarget;
    QStringList paths;
    for (const ServedImage &image : images)
        paths << image.path;
    std::vector<double> step, viaCurl, stepConnections, curlConnections;
    for (int round = 0; round < rounds; ++round) {
        int before = relay.connections();
        QElapsedTimer timer;
        timer.start();
        const std::optional<StepOutcome> outcome = page.runStep(QStringLiteral("Download Files"));
        step.push_back(timer.nsecsElapsed() / 1e9);
        if (!outcome || !outcome->ok()) {
            qCritical("Download Files failed over the slow link");
            return std::nullopt;
        }
        settle(200);
        stepConnections.push_back(relay.connections() - before);

        before = relay.connections();
        timer.start();
        if (!server.fetchWithCurl(curl, paths, curlTarget.path(), relay.hostAndPort())) {
            qCritical("curl failed over the slow link");
            return std::nullopt;
        }
        viaCurl.push_back(timer.nsecsElapsed() / 1e9);
        settle(200);
        curlConnections.push_back(relay.connections() - before);
    }
    return LinkFigures{median(step), median(viaCurl), median(stepConnections), median(curlConnections)};
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    prepareApplication();
    const QString curl = ServedRun::findCurl();
    QTemporaryDir served;
    if (curl.isEmpty() || !writeImages(served.path()))
        return 1;

    const std::optional<LinkFigures> kept =
        measure(served.path(), curl, FileServerProcess::Connections::KeepAlive);
    const std::optional<LinkFigures> closed =
        measure(served.path(), curl, FileServerProcess::Connections::CloseEach);
    if (!kept || !closed)
        return 1;
    const QString times = QStringLiteral(" (50 ms round trip, median of %1)").arg(rounds);
    reportFigure(QStringLiteral("Download Files, server keeps connections") + times, kept->stepSeconds * 1000,
                 QStringLiteral("ms"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("curl, the same files in one call, same server") + times,
                 kept->curlSeconds * 1000, QStringLiteral("ms"), QStringLiteral("-"), true);
    const double ratio = kept->stepSeconds / kept->curlSeconds;
    reportFigure(QStringLiteral("Download Files / curl over the slow link"), ratio, QStringLiteral("x"),
                 QStringLiteral("<= 1.1"), ratio <= 1.1);
    reportFigure(QStringLiteral("connections opened per Download Files, server keeps them (median; later steps reuse the first's)"),
                 kept->stepConnections, QStringLiteral("count"), QStringLiteral("1"),
                 kept->stepConnections <= 1);
    reportFigure(QStringLiteral("connections opened by curl, server keeps them"), kept->curlConnections,
                 QStringLiteral("count"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("Download Files, server closes each connection") + times,
                 closed->stepSeconds * 1000, QStringLiteral("ms"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("curl, server closes each connection") + times, closed->curlSeconds * 1000,
                 QStringLiteral("ms"), QStringLiteral("-"), true);
    reportFigure(QStringLiteral("connections opened by Download Files, server closes them"),
                 closed->stepConnections, QStringLiteral("count"), QStringLiteral("-"), true);
    return 0;
}
