#pragma once

class QQmlEngine;
class Store;

/// Prepares a Qt Quick Test engine like main() prepares the program's: the module's
/// import path, the bundled fonts and the given Store as the `Store` singleton; and a
/// `screenReader` (ScreenReaderView) for QML tests to read the accessibility tree with.
/// Call from the setup object's qmlEngineAvailable(). The modules' plugins come with
/// tessaro_app, each with its plugin initialiser.
void prepareQmlTestEngine(QQmlEngine *engine, Store *store);
