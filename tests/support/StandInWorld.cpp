#include "StandInWorld.h"

#include "AccountJsonText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#ifndef TESSARO_FAKE_FLASHER
#error "TESSARO_FAKE_FLASHER must name the built stand-in flashing tool"
#endif

namespace {

// Some kilobytes that differ from image to image and from run to run of nothing:
// a test can compare what landed on disk with what was served, byte for byte.
QByteArray imageBytes(const QString &path, int size) {
    QByteArray bytes = "stand-in image " + path.toUtf8() + '\n';
    quint32 state = quint32(qHash(path, 0x7e55a70));
    while (bytes.size() < size) {
        state = state * 1664525u + 1013904223u;
        bytes.append(char(state >> 24));
    }
    return bytes;
}

QByteArray bearerToken(const HttpsTestServer::Request &request) {
    const QByteArray authorization = request.headers.value("authorization");
    return authorization.startsWith("Bearer ") ? authorization.mid(7) : QByteArray();
}

Account demoAccount() {
    Account account;
    account.id = 1;
    account.username = StandInWorld::demoUsername();
    account.active = true;
    account.role = QStringLiteral("technician");
    account.email = QStringLiteral("demo@example.invalid");
    account.name = StandInWorld::demoDisplayName();
    account.languageCode = QStringLiteral("en");
    account.organization = Organization{1, QStringLiteral("Stand-in Workshop")};
    return account;
}

} // namespace

QString StandInWorld::portName() {
#ifdef Q_OS_WIN
    return QStringLiteral("COM42");
#else
    return QStringLiteral("/dev/ttyStandIn0");
#endif
}

QString StandInWorld::portDescription() {
    return QStringLiteral("Stand-in board (USB Serial)");
}

QStringList StandInWorld::imagePaths() {
    return {QStringLiteral("/firmware.bin"), QStringLiteral("/bootloaders/boot_app0.bin"),
            QStringLiteral("/bootloaders/bootloader_dio_40m.bin"),
            QStringLiteral("/bootloaders/partitions.bin")};
}

StandInWorld::StandInWorld()
    : m_ports({FakePort::adapter(portName(), portDescription())}) {
    int size = 3 * 1024;
    for (const QString &path : imagePaths()) {
        m_served.insert(path, imageBytes(path, size));
        size += 1024;
    }
}

StandInWorld::~StandInWorld() = default;

bool StandInWorld::start(QString *error) {
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!m_temp.isValid())
        return fail(QStringLiteral("no temporary directory"));

    QFile tool(QStringLiteral(TESSARO_FAKE_FLASHER));
    if (!tool.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the stand-in tool %1").arg(tool.fileName()));
    m_served.insert(toolServerPath(), tool.readAll());

    if (!TestCertificates::get())
        return fail(QStringLiteral("could not make test certificates (is openssl installed?)"));
    TestCertificates::trustInThisProcess();

    m_firmware = std::make_unique<HttpsTestServer>();
    // As a real firmware server may: the downloads must still ask for HTTP/1.1, whose
    // reason phrase the error entry shows.
    m_firmware->setOffersHttp2(true);
    m_firmware->setHandler(
        [this](const HttpsTestServer::Request &request) { return answerFirmware(request); });
    m_account = std::make_unique<HttpsTestServer>();
    m_account->setHandler([this](const HttpsTestServer::Request &request) { return answerAccount(request); });
    if (!m_firmware->listen() || !m_account->listen())
        return fail(QStringLiteral("could not listen on 127.0.0.1"));

    // The real digest of the tool served: the download's check runs as in production.
    const QString toolDigest = QString::fromLatin1(
        QCryptographicHash::hash(m_served.value(toolServerPath()), QCryptographicHash::Sha256).toHex());
    m_settings = Settings(m_firmware->hostAndPort(), m_account->hostAndPort(), toolDigest);
    m_support.emplace(m_temp.filePath(QStringLiteral("support")));
    return true;
}

Services StandInWorld::services(QIODevice &standardOutput) {
    Q_ASSERT_X(m_support, "StandInWorld::services", "start the world first");
    return Services(standardOutput, m_ports, m_adapterProbe, m_settings, m_platform, *m_support);
}

QByteArray StandInWorld::servedBytes(const QString &path) const {
    return m_served.value(path);
}

QString StandInWorld::toolServerPath() const {
    return m_platform.flasherServerPath();
}

QString StandInWorld::supportDirectory() const {
    return m_temp.filePath(QStringLiteral("support"));
}

QString StandInWorld::toolPath() const {
    return QDir(supportDirectory()).filePath(m_platform.flasherFileName());
}

void StandInWorld::setMissing(const QString &path, bool missing) {
    if (missing)
        m_missing.insert(path);
    else
        m_missing.remove(path);
}

bool StandInWorld::setToolScript(const QStringList &directives) {
    const QString scriptPath = toolPath() + QStringLiteral(".script");
    if (directives.isEmpty())
        return !QFile::exists(scriptPath) || QFile::remove(scriptPath);
    if (!QDir().mkpath(supportDirectory()))
        return false;
    QFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return script.write(directives.join(QLatin1Char('\n')).toUtf8() + '\n') > 0;
}

HttpsTestServer::Response StandInWorld::answerFirmware(const HttpsTestServer::Request &request) const {
    const QString path = QString::fromUtf8(request.path);
    if (request.method != "GET" || m_missing.contains(path) || !m_served.contains(path))
        return HttpsTestServer::Response::withStatus(404, "Not Found");
    return HttpsTestServer::Response::ok(m_served.value(path));
}

HttpsTestServer::Response StandInWorld::answerAccount(const HttpsTestServer::Request &request) {
    using Response = HttpsTestServer::Response;
    auto newToken = [this] {
        const QByteArray token =
            "stand-in-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        m_tokens.insert(token);
        return Response::json(200, QJsonDocument(QJsonObject{{"jwt_token", QString::fromLatin1(token)}})
                                       .toJson(QJsonDocument::Compact));
    };
    const Response refused = Response::json(401, R"({"message":"Unauthorized"})");

    if (request.method == "POST" && request.path == "/auth/login") {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        if (body.value("username").toString() != demoUsername() ||
            body.value("password").toString() != demoPassword())
            return Response::json(401, R"({"message":"Wrong username or password"})");
        return newToken();
    }
    if (request.method == "POST" && request.path == "/auth/refresh-token") {
        if (!m_tokens.contains(bearerToken(request)))
            return refused;
        return newToken();
    }
    if (request.method == "GET" && request.path == "/api/account/me") {
        if (!m_tokens.contains(bearerToken(request)))
            return refused;
        return Response::json(200, toJsonText(demoAccount()));
    }
    return Response::withStatus(404, "Not Found");
}
