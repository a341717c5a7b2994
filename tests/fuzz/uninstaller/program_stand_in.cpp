// The parts of the uninstaller that the fuzz build leaves out (the driver, the message loop,
// the window procedure) but that the readers' files refer to.
#include <windows.h>

#include "engine/driver.h"
#include "engine/message_loop.h"
#include "window/template_window_proc.h"

ByteString Caption("Velmar Uninstaller");
const char kCorruptInformation[] = "Uninstallation information corrupt. Aborting.";
HWND MainWindow = nullptr;

void ShowStepMarker(int) {}

LRESULT CALLBACK TemplateWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
