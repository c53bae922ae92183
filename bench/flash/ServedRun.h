#pragma once

#include <QString>

#include <functional>

/// What a whole run of the "Flash" page's card needs from the bench's file server: the
/// four images and a flashing tool, laid out under one folder as the server serves them.
namespace ServedRun {

/// Writes the file (and the folders above it).
bool writeFile(const QString &path, const QByteArray &contents);
/// Lays out small images and a copy of the given program as the tool under `root`.
bool layOut(const QString &root, const QString &toolProgram);
/// Runs the event loop until the condition holds; false after timeoutMs without it.
bool waitFor(const std::function<bool()> &condition, int timeoutMs);

} // namespace ServedRun
