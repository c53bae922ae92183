#include "LibSerialPortSource.h"

#include <QStringDecoder>

#include <memory>

#ifdef Q_OS_WIN
#include "CodePageText.h"

namespace {
constexpr unsigned systemAnsiCodePage = 0; // CP_ACP
}
#endif

LibSerialPortSource::LibSerialPortSource(SerialLibrary library)
    : m_library(std::move(library)) {}

// A negative result counts as an error only when the system reported a cause; the
// library also fails without one (no ports, a port without USB data), which callers
// treat as an ordinary empty answer.
std::optional<SerialError> LibSerialPortSource::failure(sp_return result) {
    if (result >= 0)
        return std::nullopt;
    // The code first: reading the message allocates, which must not disturb it.
    const int code = m_library.lastErrorCode();
    QString message;
    if (char *raw = m_library.lastErrorMessage()) {
        message = QString::fromLocal8Bit(raw);
        m_library.freeErrorMessage(raw);
    }
    if (code == 0)
        return std::nullopt;
    return SerialError{message, code};
}

Result<QList<ListedPort>, SerialError> LibSerialPortSource::listPorts() {
    sp_port **list = nullptr;
    m_library.clearErrorCode();
    const sp_return result = m_library.listPorts(&list);
    if (result < 0) {
        if (auto error = failure(result))
            return *error;
        return QList<ListedPort>{};
    }
    QList<ListedPort> ports;
    if (!list)
        return ports;
    // The list's entries carry what the library found while listing: no lookup by name.
    for (sp_port **entry = list; *entry; ++entry) {
        if (const char *name = m_library.portName(*entry))
            ports.append(ListedPort{QString::fromUtf8(name), readVendorId(*entry),
                                    decodeDescription(m_library.portDescription(*entry))});
    }
    m_library.freePortList(list);
    return ports;
}

Result<std::optional<int>, SerialError> LibSerialPortSource::readVendorId(const sp_port *port) {
    int vendorId = 0;
    m_library.clearErrorCode();
    const sp_return result = m_library.usbVidPid(port, &vendorId, nullptr);
    if (result == SP_OK)
        return std::optional<int>(vendorId);
    if (auto error = failure(result))
        return *error;
    return std::optional<int>();
}

template <typename T, typename Read>
Result<T, SerialError> LibSerialPortSource::withPort(const QString &portName, T whenMissing, Read read) {
    const QByteArray name = portName.toUtf8();
    sp_port *raw = nullptr;
    m_library.clearErrorCode();
    const sp_return result = m_library.portByName(name.constData(), &raw);
    if (result < 0) {
        if (auto error = failure(result))
            return *error;
        return whenMissing;
    }
    if (!raw)
        return whenMissing;
    const std::unique_ptr<sp_port, std::function<void(sp_port *)>> port(raw, m_library.freePort);
    return read(port.get());
}

Result<std::optional<int>, SerialError> LibSerialPortSource::vendorId(const QString &portName) {
    return withPort<std::optional<int>>(portName, std::nullopt,
                                        [this](sp_port *port) { return readVendorId(port); });
}

Result<bool, SerialError> LibSerialPortSource::closePortByName(const QString &portName) {
    return withPort<bool>(portName, false, [this](sp_port *port) {
        // Only a request: this handle was just looked up, never opened, so the library
        // answers with an error and releases nothing. The program opens no port, so no
        // handle of its own is left holding one.
        m_library.closePort(port);
        return Result<bool, SerialError>(true);
    });
}

#ifdef Q_OS_WIN
std::optional<QString> LibSerialPortSource::decodeDescription(const char *bytes) {
    return decodeDescription(bytes, systemAnsiCodePage);
}

std::optional<QString> LibSerialPortSource::decodeDescription(const char *bytes, unsigned codePage) {
    if (!bytes)
        return std::nullopt;
    return QString::fromStdWString(wideFromCodePage(bytes, codePage));
}
#else
std::optional<QString> LibSerialPortSource::decodeDescription(const char *bytes) {
    if (!bytes)
        return std::nullopt;
    const QByteArrayView view(bytes);
    // Stateless, so that a sequence cut off at the end counts as invalid too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(view);
}
#endif
