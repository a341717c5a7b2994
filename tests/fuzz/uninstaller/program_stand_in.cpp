// The parts of the uninstaller that the fuzz build leaves out (the driver, the message loop,
// the window procedure, the programs a run starts) but that the readers' files refer to. The
// changes that the fuzzed readers make go through the system's own change operations to the
// stand-in's registry and files.
#include <windows.h>

#include "engine/com_server.h"
#include "engine/message_loop.h"
#include "engine/program_runner.h"
#include "engine/run_texts.h"
#include "engine/temp_name_move.h"
#include "window/template_window_proc.h"

ByteString Caption("Velmar Uninstaller");
const char kCorruptInformation[] = "Uninstallation information corrupt. Aborting.";
HWND MainWindow = nullptr;

int ShowMessage(HWND owner, const char* text, UINT style) {
  return MessageBoxA(owner, text, Caption.CStr(), style);
}

void ShowStepMarker(int) {}
void LetMessagesThrough() {}

LRESULT CALLBACK TemplateWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// The programs that a run starts, and the move of the uninstaller's own file: the system's
// change operations name them, and the fuzzed readers never reach them.
bool WINAPI UnregisterComServer(const char*) { return false; }
int RunAndWait(char*, unsigned long*, bool*) { return 0; }
bool MoveToTempName(const char*, const char*, char*, FileMove) { return false; }
