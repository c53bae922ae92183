#pragma once

// Plain C++ (no Qt): the user's light or dark choice for apps on Windows, kept in
// HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize.

#include <optional>

/// True when the user chose the dark look for apps, false for light; no value when
/// the setting is absent (older Windows) or unreadable.
std::optional<bool> readAppsUseDarkTheme();

/// Watches the Personalize key for changes. eventHandle() (a Windows HANDLE) is
/// signalled after a change; call rearm() each time before reading again, since one
/// registration reports one change. Must live on a thread that outlives it (the
/// registration ends when its thread exits).
class PersonalizeKeyWatch {
public:
    PersonalizeKeyWatch();
    ~PersonalizeKeyWatch();
    PersonalizeKeyWatch(const PersonalizeKeyWatch &) = delete;
    PersonalizeKeyWatch &operator=(const PersonalizeKeyWatch &) = delete;

    /// False when the key could not be opened or watched; then nothing is signalled.
    bool isValid() const { return m_event != nullptr; }
    void *eventHandle() const { return m_event; }
    bool rearm();

private:
    void *m_key = nullptr;
    void *m_event = nullptr;
};
