#pragma once

class PlatformDescription;
class PortSource;
class QIODevice;
class Settings;
class SupportDirectory;

/// What the provisioning steps work with, bound into a step list when it is built.
/// Everything here is made before the lists and outlives them.
struct StepServices {
    /// The flashing steps release the selected port through it before the tool starts.
    PortSource &portSource;
    /// Where the flashing tool and the firmware images are kept.
    const SupportDirectory &supportDirectory;
    /// The operating system's name and path form, for server paths and command lines.
    const PlatformDescription &platform;
    /// The firmware server and the flashing tool's expected digest, read at each run.
    const Settings &settings;
    /// Where the flashing tool's lines are printed besides the page's log.
    QIODevice &standardOutput;
};
