#pragma once

#include <QUrl>

/// What the program sets up before its first window, in this order: its names (they
/// place the support directory), the Material style, the bundled fonts and a window
/// surface that a backdrop material can show through. Call after the application
/// object exists.
void prepareApplication();

/// The application root that main() loads.
QUrl mainWindowUrl();
