#include "StoreWiring.h"

#include "LoginFormController.h"
#include "MenuWrapperController.h"
#include "PortChooser.h"
#include "ViewStore.h"

void wire(LoginFormController &form, ViewStore &store) {
    form.setAccountProvider(store.accountProvider());
    form.setStandardOutput(store.standardOutput());
}

void wire(MenuWrapperController &frame, ViewStore &store) {
    frame.setInProgProvider(store.inProgProvider());
    frame.setOperationPages(store.operationPages());
    frame.setStandardOutput(store.standardOutput());
}

void wire(PortChooser &chooser, ViewStore &store) {
    chooser.setSerialProvider(store.serialProvider());
    chooser.setPortSource(store.portSource());
    chooser.setAdapterProbe(store.adapterProbe());
    chooser.setStandardOutput(store.standardOutput());
}
