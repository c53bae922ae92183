#pragma once

#include <QProcess>
#include <QString>

/// The bench's loopback HTTPS file server (bench_file_server), run as a child process
/// so its work is not counted in this process's CPU time.
class FileServerProcess {
public:
    /// Serves the given directory; waits until the server listens. `generated` adds
    /// "PATH BYTES announced|unannounced" triples (see file_server.cpp).
    enum class Connections { CloseEach, KeepAlive };
    explicit FileServerProcess(const QString &directory, const QStringList &generated = {},
                               Connections connections = Connections::CloseEach);
    ~FileServerProcess();

    bool ready() const { return m_port != 0; }
    /// "127.0.0.1:PORT", the form of the program's host setting.
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    /// The certificate authority's PEM file, for clients such as curl (--cacert).
    QString caFile() const { return m_caFile; }
    /// Makes this process's TLS clients trust the server's certificate authority.
    bool trustInThisProcess() const;
    /// Whether the server listens and this process trusts it; says why not otherwise.
    bool usable() const;
    /// Fetches the paths one after another with one curl process, each saved under its
    /// file name in `into`; false when curl failed.
    /// `via` ("HOST:PORT") sends the requests elsewhere, e.g. to a relay in front of this server.
    bool fetchWithCurl(const QString &curl, const QStringList &paths, const QString &into,
                       const QString &via = {}) const;

private:
    QProcess m_process;
    quint16 m_port = 0;
    QString m_caFile;
};
