/*
 * Builds the packed templates and image bytes that the window tests feed to the engine, and resets
 * the engine's process-wide values around them. A test starts from PlainWindow, adds MakeControl
 * records and lets TemplateBlock turn the whole into bytes. EngineDefaults makes the same reset at
 * both ends of its life, but clears CurrentWindow only at the end.
 */
#include "window_test_support.h"

#include "info/message_table.h"
#include "support/host_paths.h"
#include "support/scratch_dir.h"
#include "support/template_controls.h"
#include "window/images.h"

ByteString ToByteString(const std::string& bytes) {
  ByteString out;
  // Passes the length explicitly, so zero bytes inside a block are kept.
  out.AssignBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return out;
}

ByteString TemplateBlock(const WindowTemplate& window) {
  return ToByteString(BuildTemplateBlock(window));
}

WindowTemplate PlainWindow(uint32_t version) {
  WindowTemplate window;
  window.version = version;
  window.style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_POPUP;
  window.placement = 4;
  window.width = 400;
  window.height = 300;
  window.fontSize = 8;
  window.faceName = "Tahoma";
  window.caption = "Template window";
  return window;
}

TemplateControl MakeControl(int32_t type, uint32_t id, const std::string& text, uint32_t style) {
  // Only the last digit of the id sets the row: id 55 goes to y = 10 + 20 * 5 = 110, and so does
  // id 5.
  const int32_t y = 10 + 20 * static_cast<int32_t>(id % 10);
  return ControlRecord(type, id, text, style, {10, y, 150, 18}, 0x00112233, 0x00445566);
}

std::string BitmapFile(int32_t width, int32_t height, COLORREF colour) {
  // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes (15 +
  // 3) & ~3 = 16.
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t bitsSize = rowBytes * static_cast<uint32_t>(height);
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfSize = 14 + 40 + bitsSize;
  file.bfOffBits = 14 + 40;
  BITMAPINFOHEADER info = {};
  info.biSize = 40;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biSizeImage = bitsSize;
  std::string out(reinterpret_cast<const char*>(&file), 14);
  out.append(reinterpret_cast<const char*>(&info), 40);
  std::string row(rowBytes, '\0');
  for (int32_t x = 0; x < width; ++x) {
    // Pixels of a 24-bit bitmap are stored blue, green, red.
    row[3 * x] = static_cast<char>(GetBValue(colour));
    row[3 * x + 1] = static_cast<char>(GetGValue(colour));
    row[3 * x + 2] = static_cast<char>(GetRValue(colour));
  }
  for (int32_t y = 0; y < height; ++y) out += row;
  return out;
}

std::string IconFile() { return ReadWholeFile(HostPath(VELMAR_ICON_FILE)); }

void ClearImageTable() {
  while (ImageTable.Count() > 0) {
    ImageEntry* entry = static_cast<ImageEntry*>(ImageTable.Get(0));
    // Taken out before it is deleted, so the table does not hold a dangling pointer.
    ImageTable.Remove(entry);
    delete entry;
  }
}

void PumpMessagesFor(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  do {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    // The unsigned difference below stays right when the tick count wraps to zero.
    Sleep(10);
  } while (GetTickCount() - start < milliseconds);
}

EngineDefaults::EngineDefaults() {
  DpiScale = 1000;
  LanguageId = 1;
  ClearImageTable();
}

EngineDefaults::~EngineDefaults() {
  DpiScale = 1000;
  LanguageId = 1;
  ClearImageTable();
  CurrentWindow = nullptr;
}
