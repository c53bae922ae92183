#include "MicaMaterial.h"

#include <dwmapi.h>
#include <windows.h>

namespace {
// Newer than some SDK headers; the values are fixed by the system.
constexpr DWORD useImmersiveDarkMode = 20; // DWMWA_USE_IMMERSIVE_DARK_MODE
constexpr DWORD systemBackdropType = 38;   // DWMWA_SYSTEMBACKDROP_TYPE
constexpr int backdropMainWindow = 2;      // DWMSBT_MAINWINDOW: Mica
constexpr DWORD firstBuildWithBackdrops = 22621;

DWORD windowsBuildNumber() {
    // GetVersionEx reports an older version to programs without a manifest; the
    // kernel's own call does not.
    using RtlGetVersionFunction = LONG(WINAPI *)(OSVERSIONINFOW *);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll)
        return 0;
    auto rtlGetVersion = reinterpret_cast<RtlGetVersionFunction>(
        reinterpret_cast<void *>(GetProcAddress(ntdll, "RtlGetVersion")));
    if (!rtlGetVersion)
        return 0;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (rtlGetVersion(&info) != 0)
        return 0;
    return info.dwBuildNumber;
}
} // namespace

bool micaBackdropAvailable() {
    static const bool available = windowsBuildNumber() >= firstBuildWithBackdrops;
    return available;
}

bool applyMicaBackdrop(void *windowHandle, bool dark) {
    if (!windowHandle || !micaBackdropAvailable())
        return false;
    HWND window = static_cast<HWND>(windowHandle);
    // The material shows only where the frame reaches; extend it over the client area.
    const MARGINS wholeWindow{-1, -1, -1, -1};
    if (FAILED(DwmExtendFrameIntoClientArea(window, &wholeWindow)))
        return false;
    const BOOL darkMode = dark ? TRUE : FALSE;
    if (FAILED(DwmSetWindowAttribute(window, useImmersiveDarkMode, &darkMode, sizeof(darkMode))))
        return false;
    const int backdrop = backdropMainWindow;
    return SUCCEEDED(DwmSetWindowAttribute(window, systemBackdropType, &backdrop, sizeof(backdrop)));
}
