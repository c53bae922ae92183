#pragma once

#include <libserialport.h>

#include <functional>

/// The few libserialport entry points the program uses, as a table so that tests can
/// script the library's answers (failures with and without a system error code
/// cannot be provoked on demand with real ports).
struct SerialLibrary {
    std::function<sp_return(sp_port ***list)> listPorts;
    std::function<char *(const sp_port *port)> portName;
    std::function<void(sp_port **list)> freePortList;
    std::function<sp_return(const char *name, sp_port **port)> portByName;
    std::function<void(sp_port *port)> freePort;
    std::function<sp_return(const sp_port *port, int *vendorId, int *productId)> usbVidPid;
    std::function<char *(const sp_port *port)> portDescription;
    std::function<sp_return(sp_port *port)> closePort;
    std::function<int()> lastErrorCode;
    std::function<char *()> lastErrorMessage;
    std::function<void(char *message)> freeErrorMessage;
    /// Resets the system error code before a call. The library reports the code left
    /// by the last system call, so a failure that involved no system call (a port
    /// without USB transport, say) would otherwise carry a stale code from earlier.
    std::function<void()> clearErrorCode;

    /// The real library.
    static SerialLibrary system();
};
