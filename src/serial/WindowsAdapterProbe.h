#pragma once

#include "AdapterProbe.h"
#include "UsbDeviceList.h"

#include <functional>
#include <vector>

/// The probe on Windows: the present USB devices as the device-installation API lists
/// them (presentUsbDevices() in the program, a table in tests), read for the adapter's
/// vendor. Windows tells whether a COM port may be opened only by opening it, so
/// accessProblem() has nothing to say here.
class WindowsAdapterProbe : public AdapterProbe {
public:
    using DeviceList = std::function<std::vector<UsbDeviceRecord>()>;

    explicit WindowsAdapterProbe(DeviceList list);

    QList<StrandedAdapter> strandedAdapters() override;
    std::optional<QString> accessProblem(const QString &) override { return std::nullopt; }

    /// The records of the adapter's vendor that show no usable COM port, read as
    /// Device Manager words them.
    static QList<StrandedAdapter> read(const std::vector<UsbDeviceRecord> &records);

private:
    DeviceList m_list;
};
