// The dialog template block, read and turned into a window with its controls as the driver
// does, with language variants of the texts and hyperlink markup. First byte: the screen's dots
// per inch; the next two: the language id (big-endian). The rest is the template block. The
// images block holds a bitmap (id 1) and an icon (id 2) for the controls that show pictures.
#include "fuzz_support.h"

#include "../win32_stand_in.h"
#include "info/message_table.h"
#include "window/dialog_template.h"
#include "window/images.h"
#include "window/template_reader.h"

namespace {

void AppendBE32(ByteString& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.AppendByte(static_cast<uint8_t>(value >> shift));
}

void AppendImage(ByteString& block, int32_t id, const char* bytes, uint32_t length) {
  AppendBE32(block, length);
  AppendBE32(block, static_cast<uint32_t>(id));
  block.AppendText(bytes, length);
}

void LoadImages() {
  // A 2 x 2 bitmap of 24 bits per pixel, and an icon file's header with one entry.
  static const char kBitmap[] =
      "BM\x46\0\0\0\0\0\0\0\x36\0\0\0"
      "\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0\x10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
      "\xff\0\0\0\xff\0\0\0\0\0\xff\0\xff\xff\xff\0";
  static const char kIcon[] = "\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\0\0\0\0\x16\0\0\0";
  ByteString block;
  AppendBE32(block, 2);
  AppendImage(block, 1, kBitmap, sizeof kBitmap - 1);
  AppendImage(block, 2, kIcon, sizeof kIcon - 1);
  ParseImages(&block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  FreshRun fresh;
  static const int kDotsPerInch[] = {96, 120, 144, 192, 72, 1, 480, 0};
  stand_in::dotsPerInch = kDotsPerInch[data[0] % 8];
  LanguageId = static_cast<int32_t>(data[1] << 8 | data[2]);
  LoadImages();
  const ByteString block = BytesOf(data + 3, size - 3);
  {
    DialogTemplate window;
    // Below a parent that stands for the uninstaller's window when the template has none.
    const int32_t shown = window.CreateAndShow(block, reinterpret_cast<HWND>(0x1000), nullptr);
    Require(shown == 1 || shown == -2);
    Require(window.controls.Count() <= static_cast<int32_t>(kMostTemplateControls));
    if (shown == 1) {
      for (int32_t i = 0; i < window.controls.Count(); ++i) {
        const ControlTemplate* control = window.Control(i);
        Require(control->text.Length() <= block.Length());
        ByteString displayText, target;
        if (ReadHyperlinkMarkup(control->text, displayText, target)) {
          Require(displayText.Length() + target.Length() <= control->text.Length());
        }
      }
    }
    CurrentWindow = nullptr;
  }
  Require(stand_in::OpenFileHandles() == 0);
  return 0;
}
