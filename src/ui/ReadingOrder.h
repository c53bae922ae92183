#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

/// Keeps a list's rows in the order of their lines among their parent's children,
/// which is the order in which screen readers take them. A list view appends a row it
/// makes at the end of its children and leaves a reused row where it was, so after
/// some scrolling the rows are in no order.
class ReadingOrder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// Moves `row` among its siblings that have an "index" property to where its own
    /// index belongs.
    Q_INVOKABLE void place(QQuickItem *row);
};
