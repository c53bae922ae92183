#pragma once

// Plain C++ (no Qt): ties child processes to this program's lifetime on Windows, where
// nothing else ends a child when its parent crashes or is killed.

/// Puts the process into a job object that only this program holds, with the limit
/// that ends every process in it when the job closes. The system closes it when the
/// program ends in any way, so a flashing tool left running cannot keep its port open.
/// Processes the child starts after this join the job too. False when the process
/// could not be put in the job; it then runs on as it would without one.
bool tieChildToThisProgram(unsigned long processId);
