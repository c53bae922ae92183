#pragma once

// Plain C++ (no Qt): the present devices on the USB bus, as Windows' device-installation
// records give them. Read on Windows only; everywhere else a test fills the records in.

#include <string>
#include <vector>

/// One present device on the USB bus.
struct UsbDeviceRecord {
    /// "USB\VID_1A86&PID_7523\5&2A1C3F&0&2".
    std::wstring instanceId;
    /// The name Device Manager shows: the friendly name, else the device description.
    std::wstring description;
    /// "USB\VID_1A86&PID_7523&REV_0264", "USB\VID_1A86&PID_7523".
    std::vector<std::wstring> hardwareIds;
    /// "USB\Class_ff&SubClass_01&Prot_02", "USB\Class_ff", or "USB\COMPOSITE".
    std::vector<std::wstring> compatibleIds;
    /// The setup class: "Ports" for a COM port; empty while no driver is installed.
    std::wstring setupClass;
    /// The driver's service: "CH341SER_A64", "usbser", "WinUSB"; empty without a driver.
    std::wstring service;
    /// Device Manager's problem code (28: no driver installed), 0 when it has none.
    unsigned long problemCode = 0;
    bool hasProblem = false;
};

/// The present USB devices; empty when the list cannot be read.
std::vector<UsbDeviceRecord> presentUsbDevices();
