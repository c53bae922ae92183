#pragma once

class QIODevice;

/// What the program is built from, made in main() (or by a test) and handed to the
/// Store. Stand-ins go in here, and nowhere else.
struct Services {
    /// Where the program's diagnostic lines go; standard output in the program.
    QIODevice *standardOutput = nullptr;
};
