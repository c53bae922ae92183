#pragma once

class QIODevice;
class PlatformDescription;
class PortSource;
class Settings;
class SupportDirectory;

/// What the program is built from, made in main() (or by a test) and handed to the
/// Store, which hands each part only the services it uses. Stand-ins go in here, and
/// nowhere else. Every field must be set.
struct Services {
    /// Where the program's diagnostic lines go; standard output in the program.
    QIODevice *standardOutput = nullptr;

    // Serial ports: the libserialport source in the program, a scripted stand-in in tests.
    /// Every serial port the views offer or the flashing steps close comes from here.
    PortSource *portSource = nullptr;

    /// Server hosts and the flashing tool's expected digest.
    const Settings *settings = nullptr;

    /// The operating system's name and path form for the provisioning steps; the
    /// running system's in the program.
    const PlatformDescription *platform = nullptr;
    /// Where the flashing tool and the firmware images are kept; the per-user
    /// application data directory in the program, a temporary one in tests.
    const SupportDirectory *supportDirectory = nullptr;
};
