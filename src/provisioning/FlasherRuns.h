#pragma once

#include <QObject>

#include <chrono>

class FlasherRun;

/// The runs of the flashing tool in progress. A tool left running when the program
/// ends would hold the serial port, and the next start could not flash; so whatever
/// is still running when this owner goes (with the store, as the program ends) is
/// asked to end, given a grace period, then killed, and waited for.
class FlasherRuns : public QObject {
    Q_OBJECT

public:
    /// How long a running tool may take to end once asked.
    static constexpr std::chrono::milliseconds shutdownGrace{3000};

    explicit FlasherRuns(QObject *parent = nullptr);
    ~FlasherRuns() override;

    /// Takes the run in; it leaves by deleting itself once it has completed.
    void adopt(FlasherRun *run);
    /// Ends every run in progress without completing it: each tool is asked to end,
    /// all of them together get `grace`, what still runs then is killed, and each is
    /// waited for until it is gone.
    void shutDown(std::chrono::milliseconds grace = shutdownGrace);
};
