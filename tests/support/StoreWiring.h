#pragma once

class LoginFormController;
class MenuWrapperController;
class PortChooser;
class ViewStore;

// Hands a controller what its view hands it from `Store`, as the QML that creates it does.
void wire(LoginFormController &form, ViewStore &store);
void wire(MenuWrapperController &frame, ViewStore &store);
void wire(PortChooser &chooser, ViewStore &store);
