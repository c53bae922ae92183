#pragma once

#include "AdapterProbe.h"
#include "DeviceFileAccess.h"

#include <QString>

/// The probe on Linux: the USB devices in sysfs (<root>/sys/bus/usb/devices) and the
/// device files under <root>/dev, read as files. The root is "/" in the program and a
/// folder of stand-in trees in tests; the user is the running process's unless a test
/// puts another in.
class SysfsAdapterProbe : public AdapterProbe {
public:
    explicit SysfsAdapterProbe(QString root = QStringLiteral("/"), UserIdentity user = UserIdentity::current());

    QList<StrandedAdapter> strandedAdapters() override;
    std::optional<QString> accessProblem(const QString &portName) override;

    /// The kernel module that serves the adapter's product id: ch341 for the CH340/CH341
    /// family, cdc_acm for the adapters that speak the USB communications class.
    static QString serialModuleFor(const QString &productId);

private:
    QString m_root;
    UserIdentity m_user;
};
