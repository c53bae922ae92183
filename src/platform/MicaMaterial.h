#pragma once

// Plain C++ (no Qt): the Mica system backdrop of Windows 11.

/// True on Windows 11 builds that offer the system backdrop materials (22621 on).
bool micaBackdropAvailable();

/// Puts the Mica material behind the whole window (an HWND), with the window frame
/// and the material in their dark or light variant. False when the system refused.
/// The window's own background must be transparent for the material to show.
bool applyMicaBackdrop(void *windowHandle, bool dark);
