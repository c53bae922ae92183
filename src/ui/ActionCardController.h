#pragma once

#include "CommandLog.h"
#include "OperationRun.h"
#include "RunFlag.h"
#include "Selection.h"
#include "StepList.h"
#include "StepRules.h"

#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// The action card's view of its page's run: it makes the run (OperationRun) once
/// its view has handed it every input, forwards start, and shows the run's state.
/// The run goes with the card.
class ActionCardController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The program's port selection: start needs a port, and each step gets its name.
    Q_PROPERTY(Selection *serialProvider READ serialProvider WRITE setSerialProvider NOTIFY inputsChanged REQUIRED FINAL)
    /// The program's in-progress flag, set while this card runs.
    Q_PROPERTY(RunFlag *inProgProvider READ inProgProvider WRITE setInProgProvider NOTIFY inputsChanged REQUIRED FINAL)
    /// Where a completion that outlived its card is reported.
    Q_PROPERTY(QIODevice *standardOutput READ standardOutput WRITE setStandardOutput NOTIFY inputsChanged
                   REQUIRED FINAL)
    Q_PROPERTY(StepList *actions READ actions WRITE setActions NOTIFY inputsChanged FINAL)
    Q_PROPERTY(
        CommandLog *commandProvider READ commandProvider WRITE setCommandProvider NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY inputsChanged FINAL)

    /// The steps in order (each an ActionItem), one row each.
    Q_PROPERTY(QVariantList steps READ steps NOTIFY stepsChanged FINAL)
    /// -1 while none.
    Q_PROPERTY(int currentIndex READ currentIndexOrMinusOne NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool running READ running NOTIFY viewChanged FINAL)
    /// -1 while none.
    Q_PROPERTY(int failedIndex READ failedIndexOrMinusOne NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool startEnabled READ startEnabled NOTIFY viewChanged FINAL)
    Q_PROPERTY(QString statusText READ statusText NOTIFY viewChanged FINAL)
    /// The status row's look: raised once the run has ended.
    Q_PROPERTY(bool statusRaised READ statusRaised NOTIFY viewChanged FINAL)
    Q_PROPERTY(bool statusFailed READ statusFailed NOTIFY viewChanged FINAL)

public:
    explicit ActionCardController(QObject *parent = nullptr);

    Selection *serialProvider() const { return m_serialProvider; }
    void setSerialProvider(Selection *serialProvider);
    RunFlag *inProgProvider() const { return m_inProgProvider; }
    void setInProgProvider(RunFlag *inProgProvider);
    QIODevice *standardOutput() const { return m_standardOutput; }
    void setStandardOutput(QIODevice *standardOutput);
    StepList *actions() const { return m_actions; }
    void setActions(StepList *actions);
    CommandLog *commandProvider() const { return m_log; }
    void setCommandProvider(CommandLog *log);
    QString label() const { return m_label; }
    void setLabel(const QString &label);

    QVariantList steps() const;
    std::optional<int> currentIndex() const { return m_run ? m_run->currentIndex() : std::nullopt; }
    std::optional<int> failedIndex() const { return m_run ? m_run->failedIndex() : std::nullopt; }
    int currentIndexOrMinusOne() const { return currentIndex().value_or(-1); }
    int failedIndexOrMinusOne() const { return failedIndex().value_or(-1); }
    bool running() const { return m_run && m_run->running(); }
    bool startEnabled() const { return m_run && m_run->startEnabled(); }
    QString statusText() const { return status().text; }
    bool statusRaised() const { return status().raised; }
    bool statusFailed() const { return status().failed; }

    /// What a screen reader says of a step row; `percent` -1: the row shows none.
    Q_INVOKABLE QString spokenRow(const QString &stepName, ProgressCardState::Value state,
                                  int percent = -1) const;
    /// The figure a screen reader is told next of a row (-1: none), given the one it was
    /// told last and the one the row shows now (see StepWording::spokenPercent).
    Q_INVOKABLE int spokenPercent(int told, int shown) const;

    /// The start button: a fresh run from step 0. Does nothing while start is not offered.
    Q_INVOKABLE void start();

signals:
    void inputsChanged();
    void stepsChanged();
    void viewChanged();

private:
    StepRules::StatusRow status() const;
    /// A run for the inputs held now, once all are there; a new run for new inputs.
    void makeRun();
    template <typename T> void setRunInput(QPointer<T> &input, T *value);

    QPointer<Selection> m_serialProvider;
    QPointer<RunFlag> m_inProgProvider;
    QPointer<QIODevice> m_standardOutput;
    QPointer<StepList> m_actions;
    QPointer<CommandLog> m_log;
    QString m_label;
    QPointer<OperationRun> m_run;
};
