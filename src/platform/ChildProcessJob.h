#pragma once

// Plain C++ (no Qt): ties child processes to this program's lifetime on Windows, where
// nothing else ends a child when its parent crashes or is killed.

/// The process-creation flag that creates a child suspended (CREATE_SUSPENDED), so that
/// it joins the job before it runs a single instruction: a child that started a helper
/// at once would otherwise leave that helper outside the job.
unsigned long suspendedCreationFlag();

/// Puts a child that was created suspended into a job object that only this program
/// holds, with the limit that ends every process in it when the job closes, then lets
/// the child run. The system closes the job when the program ends in any way, so a
/// flashing tool left running cannot keep its port open; whatever the child starts
/// joins the job too. processInformation is the PROCESS_INFORMATION that its creation
/// filled in. The child is resumed in every case; false when it could not join the job
/// and so runs on as it would without one.
bool tieSuspendedChildToThisProgram(void *processInformation);
