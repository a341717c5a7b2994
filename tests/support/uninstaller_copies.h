// Uninstaller copies for end-to-end tests: an installation packed onto a copy of the real
// uninstaller (UninstallerPath: the shipped file, or the one VELMAR_STUB names), run in the test
// prefix with a command line and a timeout.
#pragma once

#include <windows.h>

#include <string>

#include "block/installation.h"
#include "support/robot.h"
#include "support/scratch_dir.h"

const DWORD kRunTimeout = 20000;

// An installation with an interface bundle whose message 0 is "%s Uninstall" and message 1
// "Remove %s?", named so that runs of different tests never share the single-instance mutex.
Installation TestInstallation(const std::string& applicationName);

// Packs the installation onto a copy of the uninstaller in dir; returns the copy's path.
std::string PackUninstaller(const ScratchDir& dir, const std::string& name,
                            const Installation& installation);
// A copy of the uninstaller followed by arbitrary bytes (the caller writes any trailer).
std::string UninstallerWithTail(const ScratchDir& dir, const std::string& name,
                                const std::string& tail);

std::string Quoted(const std::string& path);

// Deletes the files in the temporary folder that hold these bytes, as the copy that a run moved
// there (uni*.tmp) does; false when there is none.
bool DeleteMovedCopy(const std::string& bytes);

// Runs a command line to its end without touching any window; false on timeout (the program
// is then ended).
bool RunToEnd(const std::string& commandLine, DWORD& exitCode, DWORD timeoutMs = kRunTimeout);

// Waits for an interactive run to end, pressing the finish button (55) of its window whenever
// it is enabled; the exit code, or 99 when the run has not ended within 20 seconds.
DWORD WaitPressingFinish(Program& program);

// Waits for the program's message box; null on timeout.
HWND WaitForMessageBox(const Program& program, DWORD timeoutMs = kRunTimeout);

// Starts an interactive run and answers its confirmation with Yes. Returns the confirmation
// box, which may still be closing; null when the program did not start or did not ask in time.
HWND StartConfirmed(Program& program, const std::string& commandLine);

// Waits for the program's own "Remove shared file" dialog (other runs may show one with the
// same title meanwhile); null on timeout.
HWND WaitForSharedFileDialog(const Program& program, DWORD timeoutMs = kRunTimeout);

// Starts an interactive run, answers its confirmation with Yes, and waits for its first
// "Remove shared file" dialog; null when the program did not start, did not ask, or showed no
// such dialog in time.
HWND StartConfirmedToSharedFileDialog(Program& program, const std::string& commandLine);

// Posts the quit message to the program's main thread as soon as that thread has a message
// queue; false when it has none within the timeout.
bool PostQuitWhenReady(const Program& program, DWORD timeoutMs = kRunTimeout);
