// The faces the program ships are the ones it draws with, wherever it runs: a system
// that has some of the same families (as Linux desktops often have Roboto and the
// icon font) must not take their place, nor hide the ones it lacks.
#include "Fonts.h"

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QRawFont>
#include <QTest>

class TestFonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(registerBundledFonts()); }

    void requestedFamilyIsDrawn_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("hasLetters");
        QTest::newRow("text") << QStringLiteral("Roboto") << int(QFont::Normal) << true;
        QTest::newRow("bold text") << QStringLiteral("Roboto") << int(QFont::Bold) << true;
        QTest::newRow("icons") << QStringLiteral("Material Icons") << int(QFont::Normal) << false;
        QTest::newRow("console") << QStringLiteral("Ubuntu Mono") << int(QFont::Normal) << true;
    }
    void requestedFamilyIsDrawn() {
        QFETCH(QString, family);
        QFETCH(int, weight);
        QFETCH(bool, hasLetters);
        QFont font(family, 14, weight);
        QCOMPARE(QFontInfo(font).family(), family);
        const QRawFont drawn = QRawFont::fromFont(font);
        QCOMPARE(drawn.familyName(), family);
        if (!hasLetters)
            return;
        // A face of the family that lacks the letters would hand every one of them to
        // some other font of the system's.
        for (const char32_t letter : {U'A', U'z', U'0', U'\u00e9'})
            QVERIFY2(drawn.supportsCharacter(letter), qPrintable(QStringLiteral("no '%1'").arg(QChar(letter))));
    }
};

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
