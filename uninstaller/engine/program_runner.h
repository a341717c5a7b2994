// Runs a command line, keeps this thread's window messages flowing until it ends, and turns
// its exit code into a verdict.
#pragma once

#include <windows.h>

// Starts the command line (writable: the system may change it) with the creation flags, in
// the default start-up state; the process's handle, null when it cannot be started. Only the
// process is kept: the handle of its first thread is closed at once.
HANDLE StartProgram(char* commandLine, DWORD flags);

// commandLine must be writable: the system may change it while it starts the process.
// Returns -1 when the process cannot be started; 0 when the verdict is failure or a quit
// message ended the wait; 1 when the verdict is success. Scripts (".BAT", ".CMD" before any
// ".EXE") succeed with exit code 0; programs succeed with any other exit code. The process's
// exit code goes to exitCode when one is given and the process ran to its end; ended, when
// given, tells whether it did (false also when it could not be started).
int RunAndWait(char* commandLine, unsigned long* exitCode = nullptr, bool* ended = nullptr);

// True when the command line is a script command: ".BAT" or ".CMD" (upper case, anywhere)
// occurs, and earlier than any ".EXE".
bool IsScriptCommand(const char* commandLine);
