#include "LibSerialPortSource.h"
#include "QmlTestEngine.h"
#include "SerialSelect.h"
#include "TestStore.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TessaroPlugin)

namespace {
template <typename T> QByteArray errorOf(const SerialResult<T> &result) {
    return result.hasError() ? result.error().displayText().toUtf8() : QByteArray();
}
} // namespace

// The real library on this machine: whatever serial ports it has, none can belong to
// the board's adapter, so the card built on the real port source offers nothing.
class TestRealPorts : public QObject {
    Q_OBJECT

private slots:
    void realEnumerationOffersNoAdapter() {
        LibSerialPortSource source;
        const auto names = source.portNames();
        QVERIFY2(!names.hasError(), errorOf(names).constData());
        qInfo() << "serial ports listed here:" << names.value();
        for (const QString &name : names.value()) {
            const auto vendorId = source.vendorId(name);
            QVERIFY2(!vendorId.hasError(), errorOf(vendorId).constData());
        }

        TestStore store([&](Services &services) { services.portSource = &source; });
        QQmlEngine engine;
        prepareQmlTestEngine(&engine, &store.store());
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Tessaro/qml/components/SerialCard.qml")));
        std::unique_ptr<QObject> card(component.createWithInitialProperties({{"title", "Flash"}}));
        QVERIFY2(card, qPrintable(component.errorString()));

        auto *select = card->findChild<SerialSelect *>();
        QVERIFY(select);
        QVERIFY(!select->hasPorts());
        QCOMPARE(select->errorText(), QString());
        auto *noDevices = card->findChild<QQuickItem *>(QStringLiteral("noDevices"));
        QVERIFY(noDevices);
        QCOMPARE(noDevices->property("text").toString(), QStringLiteral("No Devices Detected"));
        QVERIFY(!card->findChild<QQuickItem *>(QStringLiteral("portCombo")));
        QCOMPARE(store.printedLines(), QStringList{});
    }
};

QTEST_MAIN(TestRealPorts)
#include "tst_realports.moc"
