#pragma once

#include "PortSource.h"
#include "SerialLibrary.h"

#include <QByteArrayView>

#include <optional>

/// The port source the program uses: every libserialport call goes through here.
/// Port handles are looked up by name for one read and freed at once; no port is
/// ever opened.
class LibSerialPortSource : public PortSource {
public:
    explicit LibSerialPortSource(SerialLibrary library = SerialLibrary::system());

    Result<QList<ListedPort>, SerialError> listPorts() override;
    Result<std::optional<int>, SerialError> vendorId(const QString &portName) override;
    Result<bool, SerialError> closePortByName(const QString &portName) override;

    /// A port description as the library hands it over; no value for a null pointer.
    /// Windows: in the system's ANSI code page, since the library reads the device's
    /// name with the system's ANSI functions. Elsewhere: UTF-8, or ISO-8859-1 when the
    /// bytes are not valid UTF-8.
    static std::optional<QString> decodeDescription(const char *bytes);
#ifdef Q_OS_WIN
    /// The same for bytes in the given ANSI code page.
    static std::optional<QString> decodeDescription(const char *bytes, unsigned codePage);
#endif

private:
    template <typename T, typename Read>
    Result<T, SerialError> withPort(const QString &portName, T whenMissing, Read read);
    std::optional<SerialError> failure(sp_return result);
    Result<std::optional<int>, SerialError> readVendorId(const sp_port *port);

    SerialLibrary m_library;
};
