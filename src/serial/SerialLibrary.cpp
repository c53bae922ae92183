/*
 * Fills the call table with libserialport's own functions, plus one entry per platform that zeroes
 * the system error code: SetLastError on Windows, errno elsewhere. An entry left unassigned would
 * be an empty std::function, which throws std::bad_function_call when called.
 */
#include "SerialLibrary.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#endif

SerialLibrary SerialLibrary::system() {
    SerialLibrary calls;
    calls.listPorts = sp_list_ports;
    calls.portName = sp_get_port_name;
    calls.freePortList = sp_free_port_list;
    calls.portByName = sp_get_port_by_name;
    calls.freePort = sp_free_port;
    calls.usbVidPid = sp_get_port_usb_vid_pid;
    calls.portDescription = sp_get_port_description;
    calls.closePort = sp_close;
    calls.lastErrorCode = sp_last_error_code;
    calls.lastErrorMessage = sp_last_error_message;
    calls.freeErrorMessage = sp_free_error_message;
#ifdef Q_OS_WIN
    calls.clearErrorCode = [] { SetLastError(0); };
#else
    calls.clearErrorCode = [] { errno = 0; };
#endif
    return calls;
}
