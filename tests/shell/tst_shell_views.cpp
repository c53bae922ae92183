#include "QmlTestEngine.h"
#include "StepList.h"
#include "TestStore.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>
#include <vector>

#ifndef Q_OS_WIN
#include "PrivateSessionBus.h"
#include "StandInPortal.h"
#endif

#ifdef Q_OS_WIN
class StandInPortal;
#endif

// What the shell's view tests drive from QML: the store's printed lines, log writes,
// step states as a finished run leaves them, and the desktop portal's colour scheme
// (Linux; on Windows the system's own setting cannot be changed from a test).
class ShellTestHelper : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool drivesColorScheme READ drivesColorScheme CONSTANT)

public:
    ShellTestHelper(TestStore *store, StandInPortal *portal, QObject *parent)
        : QObject(parent)
        , m_store(store)
        , m_portal(portal) {}

    bool drivesColorScheme() const { return m_portal != nullptr; }

    /// Lines printed since the last forgetPrinted().
    Q_INVOKABLE QStringList printedLines() const { return m_store->printedLines().mid(m_forgotten); }
    Q_INVOKABLE void forgetPrinted() { m_forgotten = m_store->printedLines().size(); }
    Q_INVOKABLE void publish(CommandLog *log, const QString &line) { log->publish(line); }
    Q_INVOKABLE QStringList lines(CommandLog *log) const { return log->lines(); }
    /// Every step done, as after a successful run.
    Q_INVOKABLE void markDone(StepList *steps) {
        for (ActionItem *step : steps->items())
            step->setState(ProgressCardState::done);
    }
    Q_INVOKABLE bool setColorScheme(int scheme);

private:
    TestStore *m_store;
    StandInPortal *m_portal;
    qsizetype m_forgotten = 0;
};

bool ShellTestHelper::setColorScheme(int scheme) {
#ifndef Q_OS_WIN
    return m_portal && m_portal->setColorScheme(uint(scheme));
#else
    Q_UNUSED(scheme);
    return false;
#endif
}

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
#ifndef Q_OS_WIN
        // The theme follows a portal on a bus of the test's own, as it would a desktop's.
        if (!m_bus.startAsSessionBus() || !m_portal.start(m_bus.address(), {"--color-scheme", "2"}))
            qFatal("no private session bus with a stand-in portal");
#endif
    }

    void qmlEngineAvailable(QQmlEngine *engine) {
        // Each test file has an engine of its own; each gets a fresh Store and steps.
        m_stores.push_back(std::make_unique<TestStore>());
        TestStore *store = m_stores.back().get();
        prepareQmlTestEngine(engine, &store->store());
        engine->rootContext()->setContextProperty(QStringLiteral("helper"),
                                                  new ShellTestHelper(store, portal(), engine));
    }

    void cleanupTestCase() {
#ifndef Q_OS_WIN
        m_portal.stop();
#endif
    }

private:
#ifndef Q_OS_WIN
    StandInPortal *portal() {
        return &m_portal;
    }
    PrivateSessionBus m_bus;
    StandInPortal m_portal;
#else
    StandInPortal *portal() {
        return nullptr;
    }
#endif
    std::vector<std::unique_ptr<TestStore>> m_stores;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_shell_views, Setup)
#include "tst_shell_views.moc"
