#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The system clipboard for the views, for text that is not in a text item: the whole
/// of a console line that is shown cut.
class Clipboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE void copyText(const QString &text);
};
