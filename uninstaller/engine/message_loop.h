// Where the uninstaller lets window messages through: after the window appears, every 25 ms
// within the passes, after each step marker, and in the final loop. There is no worker thread.
#pragma once

#include <windows.h>

// The uninstaller's window; null in silent runs and while no window exists.
extern HWND MainWindow;

// Handles the messages that are waiting and returns as soon as none is left. A quit message
// is used up and ends the pumping; the run goes on.
void PumpMessages();

// Within a pass, before each item: pumps when the last pump is 25 ms or more ago, so that the
// window repaints and answers while a large pass runs. Nothing without a window.
void LetMessagesThrough();

// Shows a step marker control (info/window_controls.h) of MainWindow, then pumps messages.
void ShowStepMarker(int controlId);

// Runs until the quit message arrives, offering every message to IsDialogMessageA for
// keyboard navigation among the window's controls. Returns the quit message's value.
int RunFinalLoop(HWND window);
