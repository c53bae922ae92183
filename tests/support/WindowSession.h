#pragma once

#include "StandInWorld.h"
#include "Store.h"

#include <QBuffer>
#include <QQmlApplicationEngine>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class PortSource;
class QQuickItem;
class QQuickWindow;

/// The program's window on a stand-in world, and the hands and eyes of a user: the
/// real Main.qml and core, a real HTTPS firmware server on loopback and a real child
/// process playing the flashing tool. The end-to-end tests click and type through it
/// and read what the window shows.
class WindowSession {
public:
    /// `portSource` replaces the world's stand-in port (the real library, for a test
    /// that gives it a device tree of its own); none keeps the stand-in.
    explicit WindowSession(PortSource *portSource = nullptr);
    ~WindowSession();
    WindowSession(const WindowSession &) = delete;
    WindowSession &operator=(const WindowSession &) = delete;

    /// The file a held tool waits for ("await <file>" in its script).
    QString releaseFile() const;
    bool release();

    bool open() const { return m_started && m_window; }
    QString error() const;
    StandInWorld &world() { return m_world; }
    QTemporaryDir &scratch() { return m_scratch; }
    Store &store() { return *m_store; }
    QQuickWindow *window() const { return m_window; }

    QList<QQuickItem *> findAll(const std::function<bool(QQuickItem *)> &wanted) const;
    /// The first visible item of that object name, in the order the window lays them out.
    QQuickItem *find(const QString &objectName) const;

    /// A mouse click in the middle of the item, where a user would click.
    bool click(QQuickItem *item);
    bool click(const QString &objectName) { return click(find(objectName)); }

    /// Tabs to the port drop-down, opens it and picks the entry showing `description`,
    /// as a keyboard user does. (Qt 6.4's ComboBox does not open on a synthesized mouse
    /// click in the offscreen platform; the keyboard path is the one that can be driven.)
    bool choosePort(const QString &description = StandInWorld::portDescription());
    /// The texts the open port drop-down offers, first to last; empty when none is shown.
    QStringList offeredPorts() const;

    /// Clicks the page's menu entry. When the page changes, waits until the page
    /// before it and its action card are gone, so that every later look finds the
    /// items of the page the user now sees.
    bool selectPage(const QString &name);
    QString selectedPage() const;
    QString heading() const;

    QQuickItem *startButton() const { return find(QStringLiteral("startButton")); }
    QString startLabel() const;

    /// Each step row as "name: state", the state read from the badge the row shows.
    QStringList rows() const;
    QString status() const;
    /// The lines the console holds, first to last.
    QStringList consoleLines() const;
    bool menuEntriesEnabled() const;

    /// Starts the page's run with the start button and waits until the status row
    /// shows how it ended.
    bool runToEnd() { return start() && waitForEnd(); }
    /// Clicks the start button once it is laid out and enabled; true once the run is on.
    bool start();
    bool waitForEnd();

    QStringList printedLines() const;
    /// The path the program shows and hands to the tool for a file in the support directory.
    QString supportFile(const QString &name) const;

    /// The frame's own selection rule, as an entry that was clicked just before the
    /// lock would reach it.
    void selectThroughFrame(const QString &name);

    /// Generous: a loaded machine must not fail a run that would have passed.
    static constexpr int runTimeoutMs = 120000;

private:
    StandInWorld m_world;
    QTemporaryDir m_scratch;
    QBuffer m_output;
    bool m_started = false;
    QString m_error;
    std::unique_ptr<Store> m_store;
    QQmlApplicationEngine m_engine;
    QQuickWindow *m_window = nullptr;
};
