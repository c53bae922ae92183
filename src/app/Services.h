#pragma once

class QIODevice;
class PortSource;
class Settings;

/// What the program is built from, made in main() (or by a test) and handed to the
/// Store. Stand-ins go in here, and nowhere else.
struct Services {
    /// Where the program's diagnostic lines go; standard output in the program.
    QIODevice *standardOutput = nullptr;

    // Serial ports: the libserialport source in the program, a scripted stand-in in tests.
    /// Every serial port the views offer or the flashing steps close comes from here.
    PortSource *portSource = nullptr;

    /// Server hosts and the flashing tool's expected digest.
    const Settings *settings = nullptr;
};
