#pragma once

#include <string>

// Plain C++ (no Qt): tells the installer and the uninstaller that the program runs.

/// The name of the mutex that marks a copy running from the folder with this path:
/// the folder's long path in lower case with '/' for '\', in the machine-wide
/// namespace, so that a copy another user runs from a shared folder counts too. The
/// installer builds the same name from its install folder (packaging/windows); a name
/// may not exceed MAX_PATH, so a very long path keeps only its last 200 characters.
std::wstring runningFolderMutexName(const std::wstring &folder);

/// Holds, until the process ends, the mutex named for the folder of the running
/// program, so that the installer and the uninstaller of that folder find it and ask
/// for the program to be closed before they replace or remove files it has loaded.
/// False when the mutex could not be made.
bool markRunningFolder();
