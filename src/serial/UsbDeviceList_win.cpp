// The present USB devices from the device-installation API (SetupDi) and their problem
// codes from the configuration manager. Read only; no device is opened.
#include "UsbDeviceList.h"

#include <windows.h>

#include <cfgmgr32.h>
#include <setupapi.h>

#include <memory>

namespace {

// Owns the device list handle, so that each return path of presentUsbDevices() frees it. A copy
// would free the same handle a second time; keep it one local object.
struct DeviceInfoList {
    HDEVINFO handle;
    ~DeviceInfoList() {
        // SetupDi reports a failed list as INVALID_HANDLE_VALUE, not as null.
        if (handle != INVALID_HANDLE_VALUE)
            SetupDiDestroyDeviceInfoList(handle);
    }
};

// A registry property of text or of a list of texts; empty when the device has none.
std::vector<std::wstring> property(HDEVINFO list, SP_DEVINFO_DATA &device, DWORD which) {
    DWORD type = 0;
    DWORD size = 0;
    // Asked without a buffer, the call fails by design but fills in the type and the size in
    // bytes; a size still 0 means there is nothing to read.
    SetupDiGetDeviceRegistryPropertyW(list, &device, which, &type, nullptr, 0, &size);
    if (size == 0 || (type != REG_SZ && type != REG_MULTI_SZ))
        return {};
    // The size is in bytes, and the two extra zeros end the text or list even if the stored data
    // lacks its terminators: "Ports" stored with its zero is 12 bytes, so 6 + 2 characters.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
    if (!SetupDiGetDeviceRegistryPropertyW(list, &device, which, &type, reinterpret_cast<BYTE *>(buffer.data()),
                                           DWORD(buffer.size() * sizeof(wchar_t)), nullptr))
        return {};
    std::vector<std::wstring> texts;
    // A list is texts with a zero after each, closed by an empty text, which ends the loop. A
    // single text stops after the first.
    for (const wchar_t *text = buffer.data(); *text; text += wcslen(text) + 1) {
        texts.emplace_back(text);
        if (type == REG_SZ)
            break;
    }
    return texts;
}

std::wstring firstProperty(HDEVINFO list, SP_DEVINFO_DATA &device, DWORD which) {
    std::vector<std::wstring> texts = property(list, device, which);
    return texts.empty() ? std::wstring() : texts.front();
}

} // namespace

std::vector<UsbDeviceRecord> presentUsbDevices() {
    // All classes are asked for, because a device without a driver has no setup class and must
    // still be listed.
    const DeviceInfoList list{SetupDiGetClassDevsW(nullptr, L"USB", nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT)};
    std::vector<UsbDeviceRecord> records;
    if (list.handle == INVALID_HANDLE_VALUE)
        return records;
    SP_DEVINFO_DATA device{};
    // SetupDi rejects the structure unless its size is set first.
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(list.handle, index, &device); ++index) {
        UsbDeviceRecord record;
        wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
        if (SetupDiGetDeviceInstanceIdW(list.handle, &device, id, MAX_DEVICE_ID_LEN, nullptr))
            record.instanceId = id;
        record.description = firstProperty(list.handle, device, SPDRP_FRIENDLYNAME);
        if (record.description.empty())
            record.description = firstProperty(list.handle, device, SPDRP_DEVICEDESC);
        record.hardwareIds = property(list.handle, device, SPDRP_HARDWAREID);
        record.compatibleIds = property(list.handle, device, SPDRP_COMPATIBLEIDS);
        record.setupClass = firstProperty(list.handle, device, SPDRP_CLASS);
        record.service = firstProperty(list.handle, device, SPDRP_SERVICE);
        ULONG status = 0;
        ULONG problem = 0;
        // The problem number counts only with DN_HAS_PROBLEM set. If the call fails, the record
        // keeps its defaults and shows no problem.
        if (CM_Get_DevNode_Status(&status, &problem, device.DevInst, 0) == CR_SUCCESS) {
            record.hasProblem = (status & DN_HAS_PROBLEM) != 0;
            record.problemCode = record.hasProblem ? problem : 0;
        }
        records.push_back(std::move(record));
    }
    return records;
}
