/*
 * Passes the right to take the foreground to one process.
 */
#include "ForegroundHandover.h"

#include <windows.h>

bool letProcessTakeForeground(unsigned long processId) {
    return AllowSetForegroundWindow(processId) != FALSE;
}
