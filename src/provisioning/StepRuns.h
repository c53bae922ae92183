#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>

class FlasherRun;
class QNetworkAccessManager;

/// The runs one step list has going: its downloads and its runs of the flashing tool,
/// each a child from its start until it deletes itself after completing. A tool left
/// running when the program ends would hold the serial port, and the next start could
/// not flash; so whatever still runs when this owner goes (with its list and the store,
/// as the program ends) is asked to end, given a grace period, then killed, and waited
/// for. A download still going is simply dropped.
class StepRuns : public QObject {
    Q_OBJECT

public:
    /// How long a running tool may take to end once asked.
    static constexpr std::chrono::milliseconds shutdownGrace{3000};

    explicit StepRuns(QObject *parent = nullptr);
    ~StepRuns() override;

    /// Ends every tool run in progress without completing it: each tool is asked to end,
    /// all of them together get `grace`, what still runs then is killed, and each is
    /// waited for until it is gone.
    void shutDown(std::chrono::milliseconds grace = shutdownGrace);

    /// The network client every download of this list uses, made at the first. One
    /// client keeps a connection to the firmware server open between requests where the
    /// server allows it, so the files of "Download Files", then the tool, and the next
    /// run's files, come without a new connection and TLS handshake each (three round
    /// trips apiece to a far server).
    QNetworkAccessManager *network();

private:
    QPointer<QNetworkAccessManager> m_network;
};
