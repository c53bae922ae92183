#include "ChildProcessJob.h"

#include <windows.h>

namespace {
// One job for the program's whole life; its handle is never closed on purpose, since
// closing it is what ends the children. It is not inheritable, so no child holds it
// open after the program is gone.
HANDLE programJob() {
    static const HANDLE job = [] {
        HANDLE created = CreateJobObjectW(nullptr, nullptr);
        if (!created)
            return HANDLE(nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
            CloseHandle(created);
            return HANDLE(nullptr);
        }
        return created;
    }();
    return job;
}
} // namespace

unsigned long suspendedCreationFlag() {
    return CREATE_SUSPENDED;
}

bool tieSuspendedChildToThisProgram(void *processInformation) {
    const auto *created = static_cast<const PROCESS_INFORMATION *>(processInformation);
    if (!created || !created->hProcess || !created->hThread)
        return false;
    HANDLE job = programJob();
    const bool assigned = job && AssignProcessToJobObject(job, created->hProcess) != FALSE;
    // Resumed whatever happened above: a tool outside the job still has to run.
    ResumeThread(created->hThread);
    return assigned;
}
