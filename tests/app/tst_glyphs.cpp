// Every icon the program draws must exist in the bundled icon font, and be the icon
// meant: icon fonts of different releases put some icons at different code points, so
// a code point taken from another release draws a stray shape and nothing else notices.
#include "Fonts.h"
#include "Glyphs.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QRawFont>
#include <QRegularExpression>
#include <QTest>

#ifndef TESSARO_ICON_NAME_MAP
#define TESSARO_ICON_NAME_MAP ""
#endif

class TestGlyphs : public QObject {
    Q_OBJECT

private:
    QRawFont m_icons;
    QHash<QString, uint> m_codePointByName; // from the font package's name map, when there is one

    void checkInFont(const QString &glyph) {
        QVERIFY(!glyph.isEmpty());
        const uint codePoint = glyph.toUcs4().value(0);
        QVERIFY2(m_icons.supportsCharacter(codePoint),
                 qPrintable(
                     QStringLiteral("U+%1 is not in the icon font").arg(codePoint, 4, 16, QLatin1Char('0'))));
    }

private slots:
    void initTestCase() {
        QFile file(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_icons.loadFromData(file.readAll(), 24, QFont::PreferDefaultHinting);
        QVERIFY(m_icons.isValid());

        QFile names(QStringLiteral(TESSARO_ICON_NAME_MAP));
        if (names.open(QIODevice::ReadOnly)) {
            static const QRegularExpression entry(QStringLiteral(R"rx("([a-z0-9_]+)":\s*([0-9a-f]+),)rx"));
            for (const QRegularExpressionMatch &match : entry.globalMatch(QString::fromUtf8(names.readAll())))
                m_codePointByName.insert(match.captured(1), match.captured(2).toUInt(nullptr, 16));
        }
    }

    void namedGlyphs_data() {
        QTest::addColumn<QString>("iconName");
        QTest::addColumn<QString>("glyph");
        const QList<std::pair<const char *, QString>> named{
            {"check", Glyphs::success()},
            {"close", Glyphs::failure()},
            {"schedule", Glyphs::waiting()},
            {"play_arrow", Glyphs::start()},
            {"delete_sweep", Glyphs::erase()},
            {"terminal", Glyphs::console()},
            {"person", Glyphs::person()},
            {"person_outline", Glyphs::personOutline()},
            {"key", Glyphs::key()},
            {"error_outline", Glyphs::error()},
            {"arrow_forward", Glyphs::forward()},
            {"login", Glyphs::login()},
            {"logout", Glyphs::logout()},
            {"flash_on", Glyphs::flashPage()},
            {"restart_alt", Glyphs::resetPage()},
            {"app_registration", Glyphs::registerPage()},
            {"science", Glyphs::testPage()},
            {"construction", Glyphs::comingSoon()},
            {"keyboard_double_arrow_left", Glyphs::minimizeMenu()},
            {"keyboard_double_arrow_right", Glyphs::expandMenu()},
            {"file_download", Glyphs::downloadFiles()},
            {"system_update_alt", Glyphs::downloadTool()},
            {"install_desktop", Glyphs::install()},
            {"usb", Glyphs::port()},
            {"refresh", Glyphs::refresh()},
            {"usb_off", Glyphs::disconnectPort()},
            {"memory", Glyphs::vendorId()},
        };
        for (const auto &[name, glyph] : named)
            QTest::newRow(name) << QString::fromLatin1(name) << glyph;
    }
    void namedGlyphs() {
        QFETCH(QString, iconName);
        QFETCH(QString, glyph);
        checkInFont(glyph);
        if (m_codePointByName.isEmpty())
            QSKIP("the icon font's name map is not on this machine");
        QVERIFY2(m_codePointByName.contains(iconName), qPrintable(iconName));
        QCOMPARE(glyph.toUcs4().value(0), m_codePointByName.value(iconName));
    }

    // Views take every icon from Glyphs: a code point written straight into a view
    // escapes the name check above.
    void noGlyphCodesInViews() {
        static const QRegularExpression escape(
            QStringLiteral(R"(\\u[eEfF][0-9a-fA-F]{3}|[\x{e000}-\x{f8ff}])"));
        int scanned = 0;
        QDirIterator views(QStringLiteral(":/Tessaro"), {QStringLiteral("*.qml")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (views.hasNext()) {
            QFile view(views.next());
            QVERIFY(view.open(QIODevice::ReadOnly));
            ++scanned;
            const QRegularExpressionMatch match = escape.match(QString::fromUtf8(view.readAll()));
            QVERIFY2(!match.hasMatch(),
                     qPrintable(QStringLiteral("%1 writes %2").arg(view.fileName(), match.captured())));
        }
        QVERIFY2(scanned > 0, "no view was scanned: are the views still under :/Tessaro?");
    }
};

QTEST_MAIN(TestGlyphs)
#include "tst_glyphs.moc"
