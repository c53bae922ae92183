#include "OperationPage.h"
#include "QmlTestEngine.h"
#include "StepList.h"
#include "TestStore.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>
#include <vector>

// What the view tests drive from QML: writes into a command log (the log's writes are
// C++ only), three steps that complete when the test says so, and pages that run them.
class ViewTestHelper : public QObject {
    Q_OBJECT
    Q_PROPERTY(StepList *steps READ steps CONSTANT)

public:
    explicit ViewTestHelper(ViewStore &store, QObject *parent = nullptr)
        : QObject(parent)
        , m_store(store) {
        for (const char *name : {"Download Files", "Download Tools", "Install Firmware"}) {
            const int position = int(m_held.size());
            m_held.emplace_back();
            m_progress.emplace_back();
            m_steps.append(new ActionItem(QStringLiteral("downloadFiles"), QString::fromLatin1(name),
                                          [this, position](const StepContext &context, ActionItem::Completion done) {
                                              ++m_runs;
                                              m_held[position] = std::move(done);
                                              m_progress[position] = context.progress;
                                          }));
        }
    }

    StepList *steps() { return &m_steps; }
    /// The page of that verb over the three steps and the Flash page's log, made once.
    Q_INVOKABLE OperationPage *page(const QString &verb) {
        OperationPage *&page = m_pages[verb];
        if (!page) {
            page = new OperationPage({verb.toLower(), QStringLiteral("Flash"), verb},
                                     *m_store.operationPages()->page(QStringLiteral("flash"))->commandProvider(),
                                     m_steps, {*m_store.serialProvider(), *m_store.inProgProvider(), nullptr}, this);
        }
        return page;
    }
    /// What the page area does to a page shown again.
    Q_INVOKABLE void resetRun(OperationPage *page) { page->run()->reset(); }
    Q_INVOKABLE void publish(CommandLog *log, const QString &line) { log->publish(line); }
    Q_INVOKABLE void publishMany(CommandLog *log, int count) {
        for (int i = 0; i < count; ++i)
            log->publish(QStringLiteral("line %1").arg(i));
    }
    /// A tool's redraw of the log's last line.
    Q_INVOKABLE void redrawLast(CommandLog *log, const QString &line) { log->rewriteTail(1, {line}); }
    /// One line of `length` characters with no break in it, ending in "<end>".
    Q_INVOKABLE void publishLongLine(CommandLog *log, int length) {
        log->publish(QString(length - 5, QLatin1Char('x')) + QStringLiteral("<end>"));
    }
    Q_INVOKABLE QString clipboardText() const { return QGuiApplication::clipboard()->text(); }
    Q_INVOKABLE void finish(int position, bool success) {
        auto done = std::move(m_held[position]);
        done(success ? StepOutcome::success() : StepOutcome::failure());
    }
    Q_INVOKABLE int runs() const { return m_runs; }
    /// The running step at `position` tells how far it is (-1: it cannot tell).
    Q_INVOKABLE void report(int position, int percent) {
        m_progress[position](percent >= 0 ? std::optional<int>(percent) : std::nullopt);
    }

private:
    ViewStore &m_store;
    StepList m_steps;
    QHash<QString, OperationPage *> m_pages;
    std::vector<ActionItem::Completion> m_held;
    std::vector<ProgressReport> m_progress;
    int m_runs = 0;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine) {
        // Each test file has an engine of its own; each gets a fresh Store and steps.
        m_stores.push_back(std::make_unique<TestStore>());
        prepareQmlTestEngine(engine, &m_stores.back()->store());
        engine->rootContext()->setContextProperty(QStringLiteral("helper"), new ViewTestHelper(m_stores.back()->store(), engine));
    }

private:
    std::vector<std::unique_ptr<TestStore>> m_stores;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_runner_views, Setup)
#include "tst_runner_views.moc"
