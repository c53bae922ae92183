// Linked by scripts/check-windows-code.sh with every Qt-free src/**/*_win.cpp, so that
// each declaration is checked against its definition and each Windows function they
// use against the import libraries. Never run; the calls only have to be linked.
#include "ChildProcessJob.h"
#include "CodePageText.h"
#include "Direct3DShaders.h"
#include "ForegroundHandover.h"
#include "MicaMaterial.h"
#include "ParentConsole.h"
#include "RunningFolderMark.h"
#include "UsbDeviceList.h"
#include "WindowsFiles.h"

int main(int argc, char **) {
    if (argc > 0)
        return 0;
    bool linked = micaBackdropAvailable();
    linked = applyMicaBackdrop(nullptr, false) || linked;
    linked = tieSuspendedChildToThisProgram(nullptr) || suspendedCreationFlag() != 0 || linked;
    linked = letProcessTakeForeground(0) || linked;
    linked = attachStandardOutputToParentConsole() || linked;
    linked = !wideFromCodePage("", 0).empty() || linked;
    linked = !direct3DShaderFailure().empty() || linked;
    linked = meansHeldByAnotherProgram(openAsForAStart(L"")) || renameReplacing(L"", L"") != 0 ||
             flushToDisk(-1) != 0 || linked;
    linked = !presentUsbDevices().empty() || linked;
    linked = markRunningFolder() || !runningFolderMutexName(L"").empty() || linked;
    return linked ? 1 : 0;
}
