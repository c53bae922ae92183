#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

class QWindow;

/// Keeps the program to one copy per user: two copies would write the same five
/// files in the support directory and could start two tools on one board. The copy
/// that runs listens on a local socket (a named pipe on Windows) whose name is the
/// user's own; a copy started after it finds it there, asks it to bring its window to
/// the front, and ends. A socket left behind by a copy that crashed answers nobody,
/// so the next start removes it and takes its place. On Unix the socket and its lock
/// are in a folder only this user may enter (see serverName()): another user could
/// otherwise answer in its place, make every start wait, or let two copies run.
class SingleCopy : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        /// No other copy runs; this one now listens (or, when it could not, runs unguarded: see error()).
        First,
        /// Another copy runs and has brought its window to the front.
        Raised,
        /// Another copy runs but did not answer in time (it may be ending).
        Unanswered,
    };

    /// The local socket's name for this user: a pipe name on Windows; on Unix a path in
    /// a folder that only this user may enter: the session's runtime folder, else a
    /// folder of the user's own in the temporary folder (made on the first call), else
    /// one in the user's cache folder. Empty when there is no such folder.
    static QString serverName();

    explicit SingleCopy(QObject *parent = nullptr);

    Claim claim();
    /// Why this copy could not listen, after claim() returned First; empty when it listens.
    QString error() const { return m_error; }

signals:
    /// A later start asked this copy to show its window.
    void raiseRequested();

private:
    Claim askRunningCopy(const QString &name);
    void answer(class QLocalSocket *socket);

    QLocalServer m_server;
    QString m_error;
};

/// Shows the window in front of the others: restored when minimised, and given the
/// keyboard focus where the system allows it.
void bringToFront(QWindow *window);
