#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;
class QWindow;

/// Turns the system's requests to end the program (SIGTERM, SIGINT, SIGHUP: a kill,
/// Ctrl+C in the terminal, the terminal going away) into a signal on the event loop,
/// so that they end it the way closing the window does: a running tool is asked to
/// end, given its grace period, killed, and waited for. Without this, the default
/// action ends the process at once and leaves the tool talking to the board.
///
/// A signal that the program was started with ignored (`nohup` ignores SIGHUP) stays
/// ignored. One instance at a time; its end puts the earlier handlers back. Unix only.
class StopSignals : public QObject {
    Q_OBJECT

public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

signals:
    /// One of the signals arrived; `number` is which.
    void stopRequested(int number);

private:
    void readArrived();

    std::unique_ptr<QSocketNotifier> m_notifier;
};

/// Closes `window` on a stop signal, as the user would, for as long as the window
/// lives: the event loop returns and the program ends the way closing it ends it.
void closeOnStopSignals(QWindow *window);
