/*
 * Starts the file server as a child process and learns from its standard output where it listens
 * and which certificate authority signed for it. The constructor blocks until both are known or
 * the server gives up. Closing the child's input is the signal to stop, so its lifetime follows
 * this object's. Clients in this process need trustInThisProcess before they connect, while curl
 * gets the authority's file on its command line.
 */
#include "FileServerProcess.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslConfiguration>

FileServerProcess::FileServerProcess(const QString &directory, const QStringList &generated,
                                     Connections connections) {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{directory};
    if (connections == Connections::KeepAlive)
        arguments.prepend(QStringLiteral("--keep-alive"));
    // The option, if any, comes before the directory, and the generated triples come last.
    m_process.start(QStringLiteral(TESSARO_BENCH_FILE_SERVER), arguments + generated);
    // Making the certificates with openssl takes a moment.
    while (m_process.waitForReadyRead(30'000) || m_process.canReadLine()) {
        // Only whole lines are taken; a partial one stays buffered until its end arrives. The two
        // lines may come in either order: "port 8443" sets the port to 8443, and "ca /tmp/ca.pem"
        // sets the file. The 30 seconds apply to each wait, not to the whole start.
        while (m_process.canReadLine()) {
            const QString line = QString::fromLocal8Bit(m_process.readLine()).trimmed();
            if (line.startsWith(QLatin1String("port ")))
                m_port = line.mid(5).toUShort();
            else if (line.startsWith(QLatin1String("ca ")))
                m_caFile = line.mid(3);
        }
        if (m_port != 0 && !m_caFile.isEmpty())
            return;
    }
    // Reached when the output ended or a wait ran out. A port may have come without the
    // authority's file, so it is cleared to make ready() false.
    m_port = 0;
}

FileServerProcess::~FileServerProcess() {
    // The server ends when its input closes, and removes its certificates as it goes.
    m_process.closeWriteChannel();
    // Up to five seconds for each stage: a normal end, then a request to terminate, then a kill.
    if (m_process.waitForFinished(5000))
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool FileServerProcess::trustInThisProcess() const {
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(m_caFile);
    if (authorities.isEmpty())
        return false;
    // Extends the process-wide default, which only connections set up later pick up. The
    // authorities already in it stay.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(config);
    return true;
}

bool FileServerProcess::usable() const {
    if (ready() && trustInThisProcess())
        return true;
    qCritical("the file server did not start");
    return false;
}

bool FileServerProcess::fetchWithCurl(const QString &curl, const QStringList &paths, const QString &into,
                                      const QString &via) const {
    QStringList arguments{QStringLiteral("--silent"), QStringLiteral("--show-error"), QStringLiteral("--fail"),
                          QStringLiteral("--cacert"), m_caFile};
    // Each output name is paired with the URL after it: "/bootloaders/partitions.bin" is saved as
    // "partitions.bin" in the target folder. Paths that share a file name would overwrite each
    // other.
    for (const QString &path : paths)
        arguments << QStringLiteral("-o") << QDir(into).filePath(QFileInfo(path).fileName())
                  << QStringLiteral("https://") + (via.isEmpty() ? hostAndPort() : via) + path;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(curl, arguments);
    // The two minutes cover all the paths together. The exit code means something only after a
    // normal exit, so that is checked first.
    return process.waitForFinished(120'000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}
