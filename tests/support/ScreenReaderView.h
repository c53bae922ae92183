#pragma once

#include <QList>
#include <QObject>

class QQuickItem;

/// What a screen reader finds in the views, for QML tests (the `screenReader` context
/// property that prepareQmlTestEngine() sets). It reads the accessibility tree through
/// QAccessibleInterface, which is what the platforms' bridges (AT-SPI on Linux, UI
/// Automation on Windows) read, not the items' own properties.
class ScreenReaderView : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// The items behind `list`'s accessible children that are not hidden, in the order a
    /// reader takes them (of the nearest accessible item above it, if the list is not).
    /// Items, not names: a control names itself to the tree only while a reader is
    /// active, which it never is under the offscreen platform.
    Q_INVOKABLE QList<QObject *> heardRows(QQuickItem *list) const;
};
