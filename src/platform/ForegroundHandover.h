#pragma once

// Plain C++ (no Qt): lets another program bring its window to the front on Windows.

/// Windows lets only the program the user is working with bring a window to the
/// front; any other only makes its taskbar button flash. A program that was just
/// started by the user holds that right and can pass it on, once, to the process with
/// this id. False when Windows refused.
bool letProcessTakeForeground(unsigned long processId);
