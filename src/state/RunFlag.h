#pragma once

#include <QObject>

/// Whether a page's run is in progress, program-wide: the action card that runs sets
/// it, and the menu keeps its page while it is set. A cell: `inProgressChanged` fires
/// only when it gets a new value.
class RunFlag : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool inProgress READ inProgress WRITE setInProgress NOTIFY inProgressChanged FINAL)

public:
    using QObject::QObject;

    bool inProgress() const { return m_inProgress; }
    void setInProgress(bool inProgress);

signals:
    void inProgressChanged();

private:
    bool m_inProgress = false;
};
