#include "AdapterProbe.h"

#ifdef Q_OS_WIN
#include "WindowsAdapterProbe.h"
#else
#include "SysfsAdapterProbe.h"
#endif

std::unique_ptr<AdapterProbe> AdapterProbe::system() {
#ifdef Q_OS_WIN
    return std::make_unique<WindowsAdapterProbe>(presentUsbDevices);
#else
    return std::make_unique<SysfsAdapterProbe>();
#endif
}
