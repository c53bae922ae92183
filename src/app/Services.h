#pragma once

class AdapterProbe;
class QIODevice;
class PlatformDescription;
class PortSource;
class Settings;
class SupportDirectory;

/// What the program is built from, made in main() (or by a test) and handed to the
/// Store, which hands each part only the services it uses. Stand-ins go in here, and
/// nowhere else. Every service is there by construction; all must outlive the Store.
class Services {
public:
    Services(QIODevice &standardOutput, PortSource &portSource, AdapterProbe &adapterProbe, const Settings &settings,
             const PlatformDescription &platform, const SupportDirectory &supportDirectory)
        : m_standardOutput(&standardOutput)
        , m_portSource(&portSource)
        , m_adapterProbe(&adapterProbe)
        , m_settings(&settings)
        , m_platform(&platform)
        , m_supportDirectory(&supportDirectory) {}

    /// Where the program's diagnostic lines go; standard output in the program.
    QIODevice &standardOutput() const { return *m_standardOutput; }
    /// Every serial port the views offer or the flashing steps close comes from here:
    /// the libserialport source in the program, a scripted stand-in in tests.
    PortSource &portSource() const { return *m_portSource; }
    /// What the system shows of the adapter when the card offers no port or a port is
    /// chosen: the system's device records in the program, stand-in trees in tests.
    AdapterProbe &adapterProbe() const { return *m_adapterProbe; }
    /// Server hosts and the flashing tool's expected digest.
    const Settings &settings() const { return *m_settings; }
    /// The operating system's name and path form for the provisioning steps; the
    /// running system's in the program.
    const PlatformDescription &platform() const { return *m_platform; }
    /// Where the flashing tool and the firmware images are kept; the per-user
    /// application data directory in the program, a temporary one in tests.
    const SupportDirectory &supportDirectory() const { return *m_supportDirectory; }

    // The same services with one replaced, for a test's or the demo's stand-in.
    Services with(QIODevice &standardOutput) const {
        Services copy = *this;
        copy.m_standardOutput = &standardOutput;
        return copy;
    }
    Services with(PortSource &portSource) const {
        Services copy = *this;
        copy.m_portSource = &portSource;
        return copy;
    }
    Services with(AdapterProbe &adapterProbe) const {
        Services copy = *this;
        copy.m_adapterProbe = &adapterProbe;
        return copy;
    }
    Services with(const Settings &settings) const {
        Services copy = *this;
        copy.m_settings = &settings;
        return copy;
    }
    Services with(const PlatformDescription &platform) const {
        Services copy = *this;
        copy.m_platform = &platform;
        return copy;
    }
    Services with(const SupportDirectory &supportDirectory) const {
        Services copy = *this;
        copy.m_supportDirectory = &supportDirectory;
        return copy;
    }

private:
    QIODevice *m_standardOutput;
    PortSource *m_portSource;
    AdapterProbe *m_adapterProbe;
    const Settings *m_settings;
    const PlatformDescription *m_platform;
    const SupportDirectory *m_supportDirectory;
};
