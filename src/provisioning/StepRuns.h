#pragma once

#include <QObject>

#include <chrono>

class FlasherRun;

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
};
