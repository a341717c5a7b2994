// Creating a template control's window: its class, bold text and hyperlinks, font, background
// and picture.
#include "window/dialog_template.h"

#include <string.h>

#include "foundation/file_utils.h"
#include "window/images.h"

const char kMakerWebAddress[] = "https://www.example.com/";

namespace {

const UINT kSetRichEditBackground = 0x0443;  // EM_SETBKGNDCOLOR
const UINT kSetTreeBackground = 0x111D;      // TVM_SETBKCOLOR
const WORD kHandCursorId = 114;

// Window class of each type code; null where the type has no window. Type 6 is decided by the
// rich edit library that can be had.
const char* const kControlClasses[] = {
    nullptr,         "STATIC",   "BUTTON",        "BUTTON",        "BUTTON",
    "EDIT",          nullptr,    "LISTBOX",       "COMBOBOX",      "BUTTON",
    "SysListView32", "SysTreeView32", nullptr,    "RichEdit20A",
};
const int32_t kControlTypeCount = sizeof kControlClasses / sizeof kControlClasses[0];

bool ModuleAvailable(const char* name) {
  return GetModuleHandleA(name) != nullptr || LoadSystemLibrary(name) != nullptr;
}

// The class of a rich edit control: the 2.0 library's when it can be loaded, else the older
// one's (whose load is not tested: creating the control then fails).
const char* RichEditClass() {
  if (ModuleAvailable("RichEd20.dll")) return "RichEdit20A";
  if (!GetModuleHandleA("RichEd32.dll")) LoadSystemLibrary("RichEd32.dll");
  return "RICHEDIT";
}

// The keyword (with case folding) at or after position, then the bytes after it up to a double
// quote. False when either is missing. On success, position is just past the closing quote.
bool TakeQuotedValue(const ByteString& markup, uint32_t& position, const char* keyword,
                     ByteString& value) {
  int32_t at = markup.FindText(keyword, position, false);
  if (at < 0) return false;
  const uint32_t from = static_cast<uint32_t>(at) + static_cast<uint32_t>(strlen(keyword));
  int32_t quote = markup.FindByte('"', from);
  if (quote < 0) return false;
  value.AssignBytes(markup.Data() + from, static_cast<uint32_t>(quote) - from);
  position = static_cast<uint32_t>(quote) + 1;
  return true;
}

enum StaticKind { kPlainStatic, kBoldStatic, kHyperlinkStatic };

StaticKind ClassifyStatic(ControlTemplate& control) {
  if (control.extendedStyle & kBoldStaticMark) {
    control.extendedStyle &= ~kBoldStaticMark;
    return kBoldStatic;
  }
  if (control.text.Equals("Dornik Software", false)) {
    control.linkTarget.Assign(kMakerWebAddress);
    return kHyperlinkStatic;
  }
  if (control.text.FindText("hyperlink:", 0, false) == 0 &&
      ReadHyperlinkMarkup(control.text, control.text, control.linkTarget)) {
    return kHyperlinkStatic;
  }
  return kPlainStatic;
}

}  // namespace

bool ReadHyperlinkMarkup(const ByteString& markup, ByteString& displayText, ByteString& target) {
  // After the keyword "hyperlink:".
  uint32_t position = 10;
  // The display text is kept aside until the target is found too: the markup may be read
  // into the string that holds it.
  ByteString text;
  if (!TakeQuotedValue(markup, position, "text=\"", text) ||
      !TakeQuotedValue(markup, position, "link=\"", target))
    return false;
  displayText.Assign(text);
  return true;
}

int32_t DialogTemplate::CreateControl(HINSTANCE instance, ControlTemplate& control) {
  if (control.type <= 0 || control.type >= kControlTypeCount) return WindowNotMade;
  const char* className =
      control.type == kRichEditControl ? RichEditClass() : kControlClasses[control.type];
  if (!className) return WindowNotMade;

  StaticKind kind = control.type == kStaticControl ? ClassifyStatic(control) : kPlainStatic;

  const char* text = control.text.CStr();
  control.window = CreateWindowExA(control.extendedStyle, className, text,
                                   control.style, control.x, control.y, control.width,
                                   control.height, window,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(control.id)),
                                   instance, nullptr);
  if (!control.window) return WindowNotMade;

  HFONT font = normalFont;
  if (kind == kBoldStatic) {
    font = boldFont;
  } else if (kind == kHyperlinkStatic) {
    SetWindowLongA(control.window, GWL_USERDATA, 1);
    font = linkFont;
    if (!(stateFlags & kHasHyperlinks)) handCursor = LoadCursorA(instance, MAKEINTRESOURCEA(kHandCursorId));
    stateFlags |= kHasHyperlinks;
  }
  SendMessageA(control.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);

  if (control.type == kRichEditControl)
    SendMessageA(control.window, kSetRichEditBackground, 0, control.backgroundColour);
  else if (control.type == kTreeViewControl)
    SendMessageA(control.window, kSetTreeBackground, 0, control.backgroundColour);

  ApplyControlImage(control);
  return WindowMade;
}
