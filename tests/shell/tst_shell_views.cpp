#include "PrivateSessionBus.h"
#include "QmlTestEngine.h"
#include "StandInPortal.h"
#include "TestStore.h"
#include "state/StepList.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(TessaroPlugin)

// What the shell's view tests drive from QML: the store's printed lines, log writes,
// two step lists whose steps succeed at once, and the desktop portal's colour scheme.
class ShellTestHelper : public QObject {
    Q_OBJECT
    Q_PROPERTY(StepList *flashSteps READ flashSteps CONSTANT)
    Q_PROPERTY(StepList *resetSteps READ resetSteps CONSTANT)

public:
    ShellTestHelper(TestStore *store, StandInPortal *portal, QObject *parent)
        : QObject(parent)
        , m_store(store)
        , m_portal(portal) {
        for (StepList *steps : {&m_flashSteps, &m_resetSteps}) {
            for (const char *name : {"Download Files", "Install Firmware"}) {
                steps->append(new ActionItem(QString::fromLatin1(name), QStringLiteral("\ue2c4"),
                                             [](const StepContext &, ActionItem::Completion done) {
                                                 QTimer::singleShot(
                                                     0, [done] { done(StepOutcome::fromBool(true)); });
                                             }));
            }
        }
    }

    StepList *flashSteps() { return &m_flashSteps; }
    StepList *resetSteps() { return &m_resetSteps; }
    /// Lines printed since the last forgetPrinted().
    Q_INVOKABLE QStringList printedLines() const { return m_store->printedLines().mid(m_forgotten); }
    Q_INVOKABLE void forgetPrinted() { m_forgotten = m_store->printedLines().size(); }
    Q_INVOKABLE void publish(CommandLog *log, const QString &line) { log->publish(line); }
    Q_INVOKABLE bool setColorScheme(int scheme) { return m_portal->setColorScheme(uint(scheme)); }

private:
    TestStore *m_store;
    StandInPortal *m_portal;
    qsizetype m_forgotten = 0;
    StepList m_flashSteps;
    StepList m_resetSteps;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        // The theme follows a portal on a bus of the test's own, as it would a desktop's.
        if (!m_bus.startAsSessionBus() || !m_portal.start(m_bus.address(), {"--color-scheme", "2"}))
            qFatal("no private session bus with a stand-in portal");
    }

    void qmlEngineAvailable(QQmlEngine *engine) {
        // Each test file has an engine of its own; each gets a fresh Store and steps.
        m_stores.push_back(std::make_unique<TestStore>());
        TestStore *store = m_stores.back().get();
        prepareQmlTestEngine(engine, &store->store());
        engine->rootContext()->setContextProperty(QStringLiteral("helper"),
                                                  new ShellTestHelper(store, &m_portal, engine));
    }

    void cleanupTestCase() { m_portal.stop(); }

private:
    PrivateSessionBus m_bus;
    StandInPortal m_portal;
    std::vector<std::unique_ptr<TestStore>> m_stores;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_shell_views, Setup)
#include "tst_shell_views.moc"
