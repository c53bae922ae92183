#include "StoreWiring.h"

#include "ActionCardController.h"
#include "LoginFormController.h"
#include "MenuWrapperController.h"
#include "SerialDeviceInfo.h"
#include "SerialSelect.h"
#include "ViewStore.h"

void wire(ActionCardController &card, ViewStore &store) {
    card.setSerialProvider(store.serialProvider());
    card.setInProgProvider(store.inProgProvider());
    card.setStandardOutput(store.standardOutput());
}

void wire(LoginFormController &form, ViewStore &store) {
    form.setProvider(store.accountProvider());
    form.setStandardOutput(store.standardOutput());
}

void wire(MenuWrapperController &frame, ViewStore &store) {
    frame.setInProgProvider(store.inProgProvider());
    frame.setOperationPages(store.operationPages());
    frame.setStandardOutput(store.standardOutput());
}

void wire(SerialDeviceInfo &info, ViewStore &store) {
    info.setSerialProvider(store.serialProvider());
    info.setPortSource(store.portSource());
    info.setStandardOutput(store.standardOutput());
}

void wire(SerialSelect &select, ViewStore &store) {
    select.setSerialProvider(store.serialProvider());
    select.setPortSource(store.portSource());
    select.setStandardOutput(store.standardOutput());
}
