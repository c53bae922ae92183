/*
 * Checks how SystemColorScheme turns the portal's colour-scheme number into its dark flag. All
 * tests share one private session bus, started before the first of them, while each makes its own
 * scheme and, where needed, its own portal as locals. The order of those two decides what is
 * tested: a portal started first is there for the scheme's first read, one started afterwards has
 * to be noticed. Later changes arrive over the bus, so tests that expect one wait for it with
 * QTRY_VERIFY.
 */
#include "PrivateSessionBus.h"
#include "StandInPortal.h"
#include "SystemColorScheme.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>

// The colour scheme against a stand-in portal on a private session bus: what it reads
// at start, how it follows the portal's announcements, and what it ignores.
class TestSystemColorScheme : public QObject {
    Q_OBJECT

private slots:
    // Must come before any SystemColorScheme: Qt opens its shared session bus connection once per
    // process, at first use.
    void initTestCase() { QVERIFY(m_bus.startAsSessionBus()); }

    void readsTheSettingAtStart_data() {
        QTest::addColumn<bool>("portalRuns");
        QTest::addColumn<QStringList>("portalArguments");
        QTest::addColumn<bool>("dark");

        QTest::newRow("prefers dark") << true << QStringList{"--color-scheme", "1"} << true;
        QTest::newRow("prefers light") << true << QStringList{"--color-scheme", "2"} << false;
        // Of the numbers tried only 1 gives dark; 0, a missing setting and a missing portal all
        // give false.
        QTest::newRow("no preference") << true << QStringList{"--color-scheme", "0"} << false;
        QTest::newRow("older portal without ReadOne, prefers dark")
            << true << QStringList{"--color-scheme", "1", "--without-read-one"} << true;
        QTest::newRow("portal without the setting") << true << QStringList{} << false;
        QTest::newRow("no portal") << false << QStringList{} << false;
    }

    void readsTheSettingAtStart() {
        QFETCH(bool, portalRuns);
        QFETCH(QStringList, portalArguments);
        QFETCH(bool, dark);

        StandInPortal portal;
        if (portalRuns)
            QVERIFY(portal.start(m_bus.address(), portalArguments));
        SystemColorScheme scheme;
        // Compared at once, without a wait: the start value has to be right without the event loop
        // running in between.
        QCOMPARE(scheme.dark(), dark);
    }

    void followsTheSettingWhileRunning() {
        StandInPortal portal;
        QVERIFY(portal.start(m_bus.address(), {"--color-scheme", "0"}));
        SystemColorScheme scheme;
        QSignalSpy changes(&scheme, &SystemColorScheme::darkChanged);
        QVERIFY(!scheme.dark());

        QVERIFY(portal.setColorScheme(1));
        QTRY_VERIFY(scheme.dark());
        // Sent without a wait of its own. The 2 follows from the same portal, so once dark() turns
        // false this repeat has been handled too: 0 to 1 and 1 to 2 count, 1 to 1 does not.
        QVERIFY(portal.setColorScheme(1));
        QVERIFY(portal.setColorScheme(2));
        QTRY_VERIFY(!scheme.dark());
        // The repeated dark announcement was no change.
        QCOMPARE(changes.count(), 2);
    }

    void ignoresOtherSettings_data() {
        QTest::addColumn<QString>("settingNamespace");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");

        // The value 2 would mean light if the namespace were not compared, and dark() would turn
        // false.
        QTest::newRow("same key, other namespace") << "org.gnome.desktop.interface"
                                                   << "color-scheme"
                                                   << "2";
        QTest::newRow("same namespace, other key") << "org.freedesktop.appearance"
                                                   << "accent-color"
                                                   << "2";
        QTest::newRow("a text setting") << "org.gnome.desktop.interface"
                                        << "gtk-theme"
                                        << "Adwaita";
    }

    // A dark desktop announces many other settings; none of them may turn the look light.
    void ignoresOtherSettings() {
        QFETCH(QString, settingNamespace);
        QFETCH(QString, key);
        QFETCH(QString, value);

        StandInPortal portal;
        QVERIFY(portal.start(m_bus.address(), {"--color-scheme", "1"}));
        SystemColorScheme scheme;
        QVERIFY(scheme.dark());

        QVERIFY(portal.announce(settingNamespace, key, value));
        QDBusConnection bus = QDBusConnection::sessionBus();
        // dark() is true already, so QTRY_VERIFY would pass at once and prove nothing; the flush
        // goes between announcement and check instead.
        portal.flushTo(bus);
        QVERIFY(scheme.dark());
    }

    void readsThePortalThatStartsLater() {
        SystemColorScheme scheme;
        QVERIFY(!scheme.dark());

        StandInPortal portal;
        QVERIFY(portal.start(m_bus.address(), {"--color-scheme", "1"}));
        // No setColorScheme() call is made here, so the portal's arrival alone has to bring the
        // value 1 in.
        QTRY_VERIFY(scheme.dark());
    }

private:
    PrivateSessionBus m_bus;
};

QTEST_GUILESS_MAIN(TestSystemColorScheme)
#include "tst_systemcolorscheme.moc"
