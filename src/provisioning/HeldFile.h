#pragma once

#include <QString>

/// Whether another program has the file at `path` open in a way that keeps this one
/// from running or replacing it. Only Windows locks a file by how it was opened: a
/// virus scanner opens a new executable for some seconds, and while it does the file
/// cannot be started. Elsewhere always false.
bool isHeldByAnotherProgram(const QString &path);
