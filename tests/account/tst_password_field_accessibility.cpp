// What an accessibility client (a screen reader, or any program reading the
// accessibility tree) gets from the login form's fields: the password field's role
// and name, never what was typed into it.
#include "ProgramStart.h"
#include "QmlTestEngine.h"
#include "TestStore.h"

#include <QAccessible>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// The QML form that the test loads afresh for each data row. The object names are what the rows'
// `field` column looks up, and the labels are the texts the test expects to be announced, so a
// rename here has to be made there too.
const QByteArray form = R"(
import QtQuick
import Tessaro.Account
Window {
    width: 400; height: 200; visible: true
    Column {
        LabeledTextField { objectName: "username"; label: "Username" }
        LabeledTextField { objectName: "password"; label: "Password"; obscure: true }
    }
}
)";

// Searches depth first through the visual children, without testing `under` itself, and returns
// the first match or null.
QQuickItem *findItem(QQuickItem *under, const QString &objectName) {
    for (QQuickItem *child : under->childItems()) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

} // namespace

class TestPasswordFieldAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }

    void theFieldsAreHeardByRoleAndName_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("obscured");
        QTest::newRow("password") << "password" << true;
        QTest::newRow("username") << "username" << false;
    }

    void theFieldsAreHeardByRoleAndName() {
        QFETCH(QString, field);
        QFETCH(bool, obscured);
        // Declared before the engine, so it is destroyed after it and outlives the QML that uses
        // it.
        TestStore store;
        QQmlApplicationEngine engine;
        prepareQmlTestEngine(&engine, &store.store());
        engine.loadData(form);
        QVERIFY(!engine.rootObjects().isEmpty());
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *labelled = findItem(window->contentItem(), field);
        QVERIFY(labelled);
        // Searched from the labelled item, not the window: both fields are of the same type, so a
        // wider search for "field" could stop at the username's input.
        QQuickItem *input = findItem(labelled, QStringLiteral("field"));
        QVERIFY(input);
        // Key events sent to the window go to the item with active focus.
        input->forceActiveFocus();
        for (char c : QByteArray("s3cret"))
            QTest::keyClick(window, c);
        // Shows that the real text arrived, so the masked values below can't come from lost
        // keystrokes.
        QCOMPARE(input->property("text").toString(), QStringLiteral("s3cret"));

        QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(input);
        QVERIFY(heard);
        QCOMPARE(heard->role(), QAccessible::EditableText);
        QCOMPARE(bool(heard->state().passwordEdit), obscured);
        // Over AT-SPI Qt 6.4 names no password field; its placeholder, the label, is its
        // description there.
        const QString label = obscured ? QStringLiteral("Password") : QStringLiteral("Username");
        const QStringList names{heard->text(QAccessible::Name), heard->text(QAccessible::Description)};
        QVERIFY2(names.contains(label), qPrintable(names.join(QLatin1Char('|'))));

        QAccessibleTextInterface *text = heard->textInterface();
        QVERIFY(text);
        // Six bullets (U+2022), one for each character of "s3cret": the text is masked but its
        // length is still reported.
        const QString shown = obscured ? QString(6, QChar(0x2022)) : QStringLiteral("s3cret");
        QCOMPARE(heard->text(QAccessible::Value), shown);
        QCOMPARE(text->characterCount(), 6);
        QCOMPARE(text->text(0, text->characterCount()), shown);
        int start = 0;
        int end = 0;
        // A client can also read by line, so this route must give the same masked text; `start`
        // and `end` are only required outputs.
        QCOMPARE(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end), shown);
    }
};

QTEST_MAIN(TestPasswordFieldAccessibility)
#include "tst_password_field_accessibility.moc"
