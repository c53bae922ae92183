// A loopback HTTPS file server for the download benchmark, in a process of its own so
// that serving costs no CPU time in the process under measurement. Usage:
//     bench_file_server DIRECTORY
// It serves GET /<path> from DIRECTORY (each file read once and kept in memory, so
// the disk does not enter the figures) and prints two lines on standard output:
//     port <PORT>
//     ca <PEM FILE OF THE CERTIFICATE AUTHORITY>
// It runs until its standard input closes (then its temporary certificates go too).
#include "HttpsTestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        qCritical("usage: bench_file_server DIRECTORY");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    QHash<QByteArray, QByteArray> cache;

    HttpsTestServer server;
    server.setHandler([&](const HttpsTestServer::Request &request) {
        const QString relative = QString::fromUtf8(request.path).section(QLatin1Char('?'), 0, 0);
        if (request.method != "GET" || relative.contains(QLatin1String("..")))
            return HttpsTestServer::Response::withStatus(404, "Not Found");
        auto cached = cache.find(request.path);
        if (cached == cache.end()) {
            QFile file(root.filePath(relative.mid(1)));
            if (!file.open(QIODevice::ReadOnly))
                return HttpsTestServer::Response::withStatus(404, "Not Found");
            cached = cache.insert(request.path, file.readAll());
        }
        return HttpsTestServer::Response::ok(*cached);
    });
    const TestCertificates *certificates = TestCertificates::get();
    if (!certificates || !server.listen()) {
        qCritical("bench_file_server: cannot make certificates or listen");
        return 1;
    }
    QTextStream out(stdout);
    out << "port " << server.port() << '\n' << "ca " << certificates->caFile << '\n';
    out.flush();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
