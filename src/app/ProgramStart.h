#pragma once

#include <QString>

class QQmlApplicationEngine;
class Store;

/// What every start of the window does, shared by the program, the demo and the
/// benchmarks so that they show exactly the same thing: names, style and fonts, and
/// for the MinGW build on Windows the render loop (see drawOnTheGuiThread).
/// Call after the QGuiApplication exists. Returns the line to print when the start had
/// to change how the window is drawn (see chooseGraphicsBackend), otherwise "".
QString prepareApplication();

/// Shows the main window with the given store behind it; false when it failed to load.
bool loadMainWindow(QQmlApplicationEngine &engine, Store &store);

/// Whether loadMainWindow() has begun loading the graphics driver on a thread of its
/// own and not yet waited for that thread (X11 with OpenGL only). The window must not
/// be made before: Qt sets up its OpenGL support on first use, from one thread at a time.
bool graphicsDriverLoadPending();
