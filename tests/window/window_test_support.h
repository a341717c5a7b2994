// What the window tests share: template and image blocks from records, and a clean slate of
// the engine's process-wide values.
#pragma once

#include <windows.h>

#include <string>

#include "foundation/byte_string.h"
#include "window/template_block.h"
#include "window/dialog_template.h"

ByteString ToByteString(const std::string& bytes);
ByteString TemplateBlock(const WindowTemplate& window);

// A visible top-level window of 400 x 300 with a Tahoma 8 font and no controls.
WindowTemplate PlainWindow(uint32_t version = 5);
TemplateControl MakeControl(int32_t type, uint32_t id, const std::string& text,
                            uint32_t style = WS_CHILD | WS_VISIBLE);

// A bottom-up 24-bit .bmp file of the given size, every pixel of one colour.
std::string BitmapFile(int32_t width, int32_t height, COLORREF colour = RGB(0, 128, 255));
// The uninstaller's own icon file.
std::string IconFile();

// Empties ImageTable, deleting its entries.
void ClearImageTable();
// Dispatches this thread's messages for the given time.
void PumpMessagesFor(DWORD milliseconds);

// Resets the process-wide values the engine reads: DpiScale 1000, LanguageId 1.
class EngineDefaults {
public:
  EngineDefaults();
  ~EngineDefaults();
};
