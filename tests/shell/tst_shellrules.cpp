#include "MenuWrapperController.h"
#include "Router.h"
#include "StoreWiring.h"
#include "TestStore.h"

#include <QSignalSpy>
#include <QTest>

using PageKind = MenuWrapperController::PageKind;

// The application shell's rules: the route table and the main frame's page table,
// selection lock and toggle.
class TestShellRules : public QObject {
    Q_OBJECT

private slots:
    void routeTable_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<Router::Page>("page");

        QTest::newRow("root") << "/" << Router::Page::MainFrame;
        QTest::newRow("login") << "/login" << Router::Page::Login;
        QTest::newRow("unknown") << "/x" << Router::Page::NotFound;
        QTest::newRow("empty") << "" << Router::Page::NotFound;
        QTest::newRow("login with a trailing slash") << "/login/" << Router::Page::NotFound;
        QTest::newRow("login in capitals") << "/LOGIN" << Router::Page::NotFound;
    }

    void routeTable() {
        QFETCH(QString, location);
        QFETCH(Router::Page, page);
        QCOMPARE(Router::pageFor(location), page);
    }

    void routerStartsAtTheRootAndGoesBack() {
        Router router;
        QSignalSpy changes(&router, &Router::locationChanged);
        QCOMPARE(router.page(), Router::Page::MainFrame);
        QVERIFY(!router.back());

        router.go(QStringLiteral("/login"));
        router.go(QStringLiteral("/x"));
        QCOMPARE(router.page(), Router::Page::NotFound);
        QVERIFY(router.back());
        QCOMPARE(router.location(), QStringLiteral("/login"));
        QVERIFY(router.back());
        QCOMPARE(router.page(), Router::Page::MainFrame);
        QVERIFY(!router.back());
        QCOMPARE(changes.count(), 4);
    }

    void pageTable_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<PageKind>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("verb");

        QTest::newRow("flash") << "flash" << PageKind::FlashPage << "Flash"
                               << "Flashing";
        QTest::newRow("reset") << "reset" << PageKind::FlashPage << "Reset"
                               << "Resetting";
        QTest::newRow("register") << "register" << PageKind::ComingSoonPage << ""
                                  << "";
        QTest::newRow("test") << "test" << PageKind::ComingSoonPage << ""
                              << "";
        QTest::newRow("no such page") << "settings" << PageKind::None << ""
                                      << "";
        QTest::newRow("ids are exact") << "Flash" << PageKind::None << ""
                                       << "";
    }

    void pageTable() {
        QFETCH(QString, id);
        QFETCH(PageKind, kind);
        QFETCH(QString, title);
        QFETCH(QString, verb);

        TestStore fixture;
        MenuWrapperController frame;
        wire(frame, fixture.store());

        QCOMPARE(frame.kindOf(id), kind);
        const OperationPage *page = frame.operationPageOf(id);
        QCOMPARE(page ? page->title() : QString(), title);
        QCOMPARE(page ? page->verb() : QString(), verb);
        if (!page)
            return;
        QCOMPARE(page->id(), id);
        // Each operation page has a log, steps and a run of its own.
        for (const OperationPage *other : fixture.store().operationPages()->pages()) {
            if (other == page)
                continue;
            QCOMPARE_NE(page->commandProvider(), other->commandProvider());
            QCOMPARE_NE(page->actions(), other->actions());
        }
        QCOMPARE(page->run()->steps(), page->actions());
        QCOMPARE(page->run()->log(), page->commandProvider());
    }

    void menuEntriesInOrder() {
        TestStore fixture;
        MenuWrapperController frame;
        wire(frame, fixture.store());
        QStringList ids;
        QStringList names;
        QStringList icons;
        for (const QVariant &entry : frame.pageIcons()) {
            ids << entry.toMap().value("id").toString();
            names << entry.toMap().value("name").toString();
            icons << entry.toMap().value("icon").toString();
        }
        QCOMPARE(ids, (QStringList{"flash", "reset", "register", "test"}));
        QCOMPARE(names, (QStringList{"Flash", "Reset", "Register", "Test"}));
        icons.removeDuplicates();
        QCOMPARE(icons.size(), 4);
    }

    void selection_data() {
        QTest::addColumn<bool>("runInProgress");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("printed");

        QTest::newRow("another page") << false << "reset"
                                      << "reset" << QStringList{};
        QTest::newRow("the page already shown") << false << "flash"
                                                << "flash" << QStringList{};
        QTest::newRow("an id without a page") << false << "nowhere"
                                               << "nowhere" << QStringList{};
        QTest::newRow("during a run") << true << "reset"
                                      << "flash" << QStringList{"In P"};
        QTest::newRow("the page already shown, during a run") << true << "flash"
                                                              << "flash" << QStringList{"In P"};
    }

    void selection() {
        QFETCH(bool, runInProgress);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(QStringList, printed);

        TestStore fixture;
        MenuWrapperController frame;
        wire(frame, fixture.store());
        QCOMPARE(frame.selectedPage(), QStringLiteral("flash"));
        fixture.store().inProgProvider()->setInProgress(runInProgress);
        QCOMPARE(frame.selectionAllowed(), !runInProgress);

        frame.select(name);
        QCOMPARE(frame.selectedPage(), shown);
        QCOMPARE(fixture.printedLines(), printed);
    }

    void operationPageIsTheLastOneSelected_data() {
        QTest::addColumn<QStringList>("selections");
        QTest::addColumn<QString>("operationTitle");
        QTest::addColumn<QString>("operationVerb");
        QTest::addColumn<QString>("operationLog"); // which of the store's logs

        QTest::newRow("at start") << QStringList{} << "Flash"
                                  << "Flashing"
                                  << "flash";
        QTest::newRow("Reset") << QStringList{"reset"} << "Reset"
                               << "Resetting"
                               << "reset";
        QTest::newRow("Reset, then a coming-soon page") << QStringList{"reset", "register"} << "Reset"
                                                        << "Resetting"
                                                        << "reset";
        QTest::newRow("Reset, then an id without a page") << QStringList{"reset", "nowhere"} << "Reset"
                                                           << "Resetting"
                                                           << "reset";
        QTest::newRow("Reset, Test, Flash") << QStringList{"reset", "test", "flash"} << "Flash"
                                            << "Flashing"
                                            << "flash";
    }

    // While another kind of page fades in, the outgoing operation page must keep its
    // own title, log and steps.
    void operationPageIsTheLastOneSelected() {
        QFETCH(QStringList, selections);
        QFETCH(QString, operationTitle);
        QFETCH(QString, operationVerb);
        QFETCH(QString, operationLog);

        TestStore fixture;
        MenuWrapperController frame;
        wire(frame, fixture.store());
        for (const QString &name : selections)
            frame.select(name);
        QVERIFY(frame.operationPage());
        QCOMPARE(frame.operationPage()->title(), operationTitle);
        QCOMPARE(frame.operationPage()->verb(), operationVerb);
        QCOMPARE(frame.operationPage()->commandProvider(),
                 fixture.store().operationPages()->page(operationLog)->commandProvider());
    }

    void selectionFollowsTheRunFlag() {
        TestStore fixture;
        MenuWrapperController frame;
        wire(frame, fixture.store());
        QSignalSpy allowed(&frame, &MenuWrapperController::selectionAllowedChanged);

        fixture.store().inProgProvider()->setInProgress(true);
        QVERIFY(!frame.selectionAllowed());
        fixture.store().inProgProvider()->setInProgress(false);
        QVERIFY(frame.selectionAllowed());
        QCOMPARE(allowed.count(), 2);
        frame.select(QStringLiteral("test"));
        QCOMPARE(frame.pageKind(), PageKind::ComingSoonPage);
    }

    void toggleWorksDuringARun() {
        TestStore fixture;
        MenuWrapperController frame;
        wire(frame, fixture.store());
        QVERIFY(!frame.menuExpanded());
        fixture.store().inProgProvider()->setInProgress(true);
        frame.toggle();
        QVERIFY(frame.menuExpanded());
        frame.toggle();
        QVERIFY(!frame.menuExpanded());
        QVERIFY(fixture.printedLines().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestShellRules)
#include "tst_shellrules.moc"
