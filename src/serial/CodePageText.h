#pragma once

// Plain C++ (no Qt): text in one of Windows' 8-bit code pages.

#include <string>
#include <string_view>

/// The bytes read in the given code page (0: the system's ANSI code page, as the
/// system's "A" functions use it). Bytes that the code page does not define become
/// U+FFFD; nothing is dropped.
std::wstring wideFromCodePage(std::string_view bytes, unsigned codePage);
