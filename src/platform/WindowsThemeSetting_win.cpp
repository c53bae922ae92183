/*
 * Reads the light or dark choice for apps from the registry and signals an event when its key
 * changes. The constructor opens the key, creates the event and makes the first registration;
 * rearm() renews it after each change, and the destructor releases both handles.
 */
#include "WindowsThemeSetting.h"

#include <windows.h>

namespace {
const wchar_t personalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
const wchar_t appsUseLightTheme[] = L"AppsUseLightTheme";
} // namespace

std::optional<bool> readAppsUseDarkTheme() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, personalizeKey, appsUseLightTheme,
                                        RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    // The stored value asks about the light theme, so 0 means dark and gives true.
    return value == 0;
}

PersonalizeKeyWatch::PersonalizeKeyWatch() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, personalizeKey, 0, KEY_NOTIFY | KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return;
    m_key = key;
    // Auto-reset, so that each change wakes the waiter once.
    m_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // A null event is what isValid() tests; the key stays open until the destructor.
    if (!m_event || !rearm()) {
        if (m_event)
            CloseHandle(static_cast<HANDLE>(m_event));
        m_event = nullptr;
    }
}

PersonalizeKeyWatch::~PersonalizeKeyWatch() {
    // Closing the key ends the registration (and signals the event one last time).
    if (m_key)
        RegCloseKey(static_cast<HKEY>(m_key));
    if (m_event)
        CloseHandle(static_cast<HANDLE>(m_event));
}

bool PersonalizeKeyWatch::rearm() {
    if (!m_key || !m_event)
        return false;
    // The final TRUE makes the call return at once and report through the event; FALSE leaves
    // subkeys out.
    return RegNotifyChangeKeyValue(static_cast<HKEY>(m_key), FALSE, REG_NOTIFY_CHANGE_LAST_SET,
                                   static_cast<HANDLE>(m_event), TRUE) == ERROR_SUCCESS;
}
