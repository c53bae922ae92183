#pragma once

// The lower layers' types as the views name them. Those layers know nothing of QML;
// these wrappers register their types with the views' base module, Tessaro.

#include "AccountProvider.h"
#include "ActionItem.h"
#include "AdapterProbe.h"
#include "CommandLog.h"
#include "OperationPage.h"
#include "OperationRun.h"
#include "PortSource.h"
#include "ProgressCardState.h"
#include "RunFlag.h"
#include "Selection.h"
#include "SerialPortModel.h"
#include "StepList.h"
#include "SystemColorScheme.h"
#include "WindowBackdrop.h"

#include <QIODevice>
#include <QObject>
#include <QtQml/qqml.h>

struct QmlActionItem {
    Q_GADGET
    QML_FOREIGN(ActionItem)
    QML_NAMED_ELEMENT(ActionItem)
    QML_UNCREATABLE("Steps are built by the step lists")
};

struct QmlStepList {
    Q_GADGET
    QML_FOREIGN(StepList)
    QML_NAMED_ELEMENT(StepList)
    QML_UNCREATABLE("Step lists are built in C++")
};

struct QmlCommandLog {
    Q_GADGET
    QML_FOREIGN(CommandLog)
    QML_NAMED_ELEMENT(CommandLog)
    QML_UNCREATABLE("Command logs are shared cells of the Store")
};

struct QmlOperationPage {
    Q_GADGET
    QML_FOREIGN(OperationPage)
    QML_NAMED_ELEMENT(OperationPage)
    QML_UNCREATABLE("Operation pages are made by the Store")
};

struct QmlOperationRun {
    Q_GADGET
    QML_FOREIGN(OperationRun)
    QML_NAMED_ELEMENT(OperationRun)
    QML_UNCREATABLE("A page's run is made with its page")
};

struct QmlOperationPages {
    Q_GADGET
    QML_FOREIGN(OperationPages)
    QML_NAMED_ELEMENT(OperationPages)
    QML_UNCREATABLE("The page table is made by the Store")
};

namespace QmlProgressCardState {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(ProgressCardState)
QML_NAMED_ELEMENT(ProgressCardState)
} // namespace QmlProgressCardState

struct QmlSelection {
    Q_GADGET
    QML_FOREIGN(Selection)
    QML_NAMED_ELEMENT(Selection)
    QML_UNCREATABLE("The selection is a shared cell of the Store")
};

struct QmlRunFlag {
    Q_GADGET
    QML_FOREIGN(RunFlag)
    QML_NAMED_ELEMENT(RunFlag)
    QML_UNCREATABLE("The in-progress flag is a shared cell of the Store")
};

struct QmlAccountProvider {
    Q_GADGET
    QML_FOREIGN(AccountProvider)
    QML_NAMED_ELEMENT(AccountProvider)
    QML_UNCREATABLE("Reached through Store.accountProvider")
};

struct QmlPortSource {
    Q_GADGET
    QML_FOREIGN(PortSource)
    QML_NAMED_ELEMENT(PortSource)
    QML_UNCREATABLE("Reached through Store.portSource")
};

struct QmlAdapterProbe {
    Q_GADGET
    QML_FOREIGN(AdapterProbe)
    QML_NAMED_ELEMENT(AdapterProbe)
    QML_UNCREATABLE("Reached through Store.adapterProbe")
};

struct QmlSerialPortModel {
    Q_GADGET
    QML_FOREIGN(SerialPortModel)
    QML_NAMED_ELEMENT(SerialPortModel)
    QML_UNCREATABLE("Owned by PortChooser")
};

/// Where controllers print their diagnostic lines (Store.standardOutput).
struct QmlIODevice {
    Q_GADGET
    QML_FOREIGN(QIODevice)
    QML_ANONYMOUS
};

struct QmlSystemColorScheme {
    Q_GADGET
    QML_FOREIGN(SystemColorScheme)
    QML_NAMED_ELEMENT(SystemColorScheme)
    QML_SINGLETON
};

struct QmlWindowBackdrop {
    Q_GADGET
    QML_FOREIGN(WindowBackdrop)
    QML_NAMED_ELEMENT(WindowBackdrop)
    QML_SINGLETON
};
