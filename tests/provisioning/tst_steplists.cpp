#include "Glyphs.h"
#include "StepList.h"
#include "TestStore.h"

#include <QTest>

namespace {
QStringList names(const StepList *list) {
    QStringList result;
    for (const ActionItem *item : list->items())
        result.append(item->name());
    return result;
}
} // namespace

// The two pages' step lists as the Store hands them out.
class TestStepLists : public QObject {
    Q_OBJECT

private slots:
    void namesAndOrder() {
        TestStore t;
        QCOMPARE(names(t.store().flashActions()),
                 (QStringList{"Download Files", "Download Tools", "Install Firmware"}));
        QCOMPARE(names(t.store().resetActions()),
                 (QStringList{"Download Files", "Download Tools", "Erase Chip", "Install Firmware"}));
    }

    void iconsByStep() {
        TestStore t;
        const QMap<QString, QString> icons{{"Download Files", Glyphs::downloadFiles()},
                                           {"Download Tools", Glyphs::downloadTool()},
                                           {"Erase Chip", Glyphs::erase()},
                                           {"Install Firmware", Glyphs::install()}};
        for (const StepList *list : {t.store().flashActions(), t.store().resetActions()})
            for (const ActionItem *item : list->items())
                QCOMPARE(item->icon(), icons.value(item->name()));
        QCOMPARE(QSet<QString>(icons.cbegin(), icons.cend()).size(), icons.size());
    }

    void builtOnceAndNeverRunBefore() {
        TestStore t;
        StepList *flash = t.store().flashActions();
        QCOMPARE(t.store().property("flashActions").value<StepList *>(), flash);
        QCOMPARE(t.store().property("resetActions").value<StepList *>(), t.store().resetActions());
        QCOMPARE(t.store().flashActions(), flash);
        // Each page has its own items, so one page's run never shows on the other.
        QCOMPARE_NE(flash->at(0), t.store().resetActions()->at(0));
        for (const StepList *list : {flash, t.store().resetActions()})
            for (const ActionItem *item : list->items())
                QVERIFY(!item->state().has_value());
    }
};

QTEST_GUILESS_MAIN(TestStepLists)
#include "tst_steplists.moc"
