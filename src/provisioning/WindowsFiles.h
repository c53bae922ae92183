#pragma once

// Plain C++ (no Qt): the file calls whose answers the program reads on Windows, where
// another program (a virus scanner, just after a new file appears) can hold a file so
// that it can be neither replaced nor started. Each returns 0 or the system's error code.

/// Whether an error code is what Windows answers while another program has the file open.
bool meansHeldByAnotherProgram(unsigned long error);
/// Opens the file as the system does to start it (to read and run it, sharing reading
/// and deletion), and closes it again.
unsigned long openAsForAStart(const wchar_t *path);
/// Renames `from` to `to`, replacing what is there: a symbolic link is replaced itself,
/// never what it points to.
unsigned long renameReplacing(const wchar_t *from, const wchar_t *to);
/// Writes what the system holds of the file behind a C runtime descriptor to the disk.
unsigned long flushToDisk(int descriptor);
