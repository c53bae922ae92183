#include "Glyphs.h"
#include "StepList.h"
#include "TestStore.h"

#include <QTest>

namespace {
StepList *steps(TestStore &t, const char *pageId) {
    return t.store().operationPages()->page(QString::fromLatin1(pageId))->actions();
}

QStringList names(const StepList *list) {
    QStringList result;
    for (const ActionItem *item : list->items())
        result.append(item->name());
    return result;
}
} // namespace

// The pages' step lists as the Store makes them from the page table.
class TestStepLists : public QObject {
    Q_OBJECT

private slots:
    void namesAndOrder() {
        TestStore t;
        QCOMPARE(names(steps(t, "flash")),
                 (QStringList{"Download Files", "Download Tools", "Install Firmware"}));
        QCOMPARE(names(steps(t, "reset")),
                 (QStringList{"Download Files", "Download Tools", "Erase Chip", "Install Firmware"}));
    }

    void iconsByStep() {
        TestStore t;
        const QMap<QString, QString> icons{{"Download Files", Glyphs::downloadFiles()},
                                           {"Download Tools", Glyphs::downloadTool()},
                                           {"Erase Chip", Glyphs::erase()},
                                           {"Install Firmware", Glyphs::install()}};
        for (const StepList *list : {steps(t, "flash"), steps(t, "reset")})
            for (const ActionItem *item : list->items())
                QCOMPARE(Glyphs::ofStep(item->key()), icons.value(item->name()));
        QCOMPARE(QSet<QString>(icons.cbegin(), icons.cend()).size(), icons.size());
    }

    void builtOnceAndNeverRunBefore() {
        TestStore t;
        StepList *flash = steps(t, "flash");
        const auto *pages = t.store().property("operationPages").value<OperationPages *>();
        QCOMPARE(pages->page(QStringLiteral("flash"))->actions(), flash);
        QCOMPARE(pages->page(QStringLiteral("reset"))->actions(), steps(t, "reset"));
        QCOMPARE(steps(t, "flash"), flash);
        // Each page has its own items, so one page's run never shows on the other.
        QCOMPARE_NE(flash->at(0), steps(t, "reset")->at(0));
        for (const StepList *list : {flash, steps(t, "reset")})
            for (const ActionItem *item : list->items())
                QCOMPARE(item->displayState(), ProgressCardState::pending);
    }
};

QTEST_GUILESS_MAIN(TestStepLists)
#include "tst_steplists.moc"
