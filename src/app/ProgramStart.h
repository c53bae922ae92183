#pragma once

class QQmlApplicationEngine;
class Store;

/// What every start of the window does, shared by the program, the demo and the
/// benchmarks so that they show exactly the same thing: names, style and fonts.
/// Call after the QGuiApplication exists.
void prepareApplication();

/// Shows the main window with the given store behind it; false when it failed to load.
bool loadMainWindow(QQmlApplicationEngine &engine, Store &store);
