#pragma once

// Plain C++ (no Qt): standard output of a Windows GUI program.

/// A GUI program on Windows starts without a console, so what it prints is lost
/// unless its output was redirected. When it was started from a console and its
/// output goes nowhere, this attaches to that console and points standard output at
/// it. Output redirected to a file or a pipe is left as it is. Call before anything
/// is printed. True when standard output now reaches the parent's console.
bool attachStandardOutputToParentConsole();
