#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

/// View positions that outlive their views: a view built again under the same key
/// (the action card of the same page) takes up where its predecessor was left. One per
/// window, as QML makes its singletons per engine.
class PageStorage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// The scroll offset last stored under `key`; undefined when none was.
    Q_INVOKABLE QVariant offset(const QString &key) const { return m_offsets.value(key); }
    Q_INVOKABLE void setOffset(const QString &key, qreal offset) { m_offsets.insert(key, offset); }
    /// Forgets every position.
    Q_INVOKABLE void clear() { m_offsets.clear(); }

private:
    QHash<QString, QVariant> m_offsets;
};
