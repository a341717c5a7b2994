// DialogTemplate: a window built from the dialog template block, with its controls, fonts and
// hyperlinks. Subclasses give it behaviour by overriding the virtual handlers, which the window
// procedure (TemplateWindowProc) calls for six messages.
#pragma once

#include <windows.h>

#include <stdint.h>

#include "format/window_template.h"
#include "foundation/byte_string.h"
#include "foundation/pointer_list.h"

// Colour values that stand for something other than a colour.
using format::kWindowTextSentinel;
using format::kWindowSentinel;
using format::kButtonFaceSentinel;
using format::kTransparentSentinel;

// The first bytes of every template block.
using format::kTemplateSignature;

// Control type codes of the template.
using format::kStaticControl;
using format::kButtonControl;
using format::kEditControl;
using format::kRichEditControl;
using format::kListBoxControl;
using format::kComboBoxControl;
using format::kListViewControl;
using format::kTreeViewControl;
using format::kPlaceholderControl;
using format::kRichEdit20Control;

// Subtypes of statics.
using format::kStaticNoText;
using format::kStaticIcon;
using format::kStaticBitmap;

// On a static, bit 31 of the stored extended style marks bold text; it is no window style.
using format::kBoldStaticMark;

// The window's font flags.
using format::kBoldFont;
using format::kItalicFont;

// Made value-initialized, as ControlTemplate(), which zeroes every number and handle.
struct ControlTemplate {
  DWORD style;
  DWORD extendedStyle;
  int32_t type;
  DWORD subtype;
  DWORD id;
  int32_t x, y, width, height;
  COLORREF textColour;        // red while a hyperlink is hovered
  COLORREF normalTextColour;  // what the text colour returns to
  COLORREF backgroundColour;
  int32_t imageId;
  DWORD extraValue;  // stored by newer templates; nothing uses it
  ByteString text;
  ByteString linkTarget;  // empty unless the control is a hyperlink
  HWND window;
  HBRUSH backgroundBrush;  // may be the stock null brush, which is never deleted
  HANDLE image;            // bitmap or icon, by the control's kind
};

// What making the window and its controls gives: CreateWindows, CreateControl and CreateAndShow.
enum WindowResult {
  WindowMade = 1,
  WindowNotMade = -1,
};

// What reading a template gives: LoadTemplate, ParseTemplate and CreateAndShow.
enum TemplateResult {
  TemplateRead = 1,
  TemplateNotATemplate = -2,  // no signature, or too short for the window header
  TemplateNoMemory = -6,      // a control record cannot be allocated
};

// Template window state flags.
const DWORD kHasHyperlinks = 1;
const DWORD kHoveringLink = 2;

// The numbers and handles of a template window, zeroed together when its object is made.
struct TemplateWindowState {
  HWND window;
  DWORD style;
  DWORD extendedStyle;
  DWORD reserved1, reserved2;  // stored by the template, used nowhere
  DWORD placement;
  int32_t x, y;  // offsets from the template, then the placed screen position
  int32_t width, height;
  uint16_t fontSize;
  uint16_t fontFlags;  // kBoldFont, kItalicFont
  HFONT normalFont;
  HFONT boldFont;
  HFONT linkFont;
  ControlTemplate* hoveredControl;  // one of controls, not owned separately
  DWORD stateFlags;
  HCURSOR handCursor;  // loaded from the module with the first hyperlink
};

class DialogTemplate : public TemplateWindowState {
public:
  // Takes the screen's resolution into DpiScale.
  DialogTemplate();
  // Releases controls, fonts, brushes and images, and destroys a window of its own. The
  // uninstaller never destroys its window object; tests do, each by its own type, so the
  // destructor is not virtual.
  ~DialogTemplate();
  DialogTemplate(const DialogTemplate&) = delete;
  DialogTemplate& operator=(const DialogTemplate&) = delete;

  // True: handled, the window procedure returns 1. False: DefWindowProc handles the message.
  virtual bool OnClose(WPARAM wParam, LPARAM lParam);
  virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
  virtual bool OnInitDialog(HWND window, WPARAM wParam, LPARAM lParam);
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);  // reached by no message
  virtual bool OnNotify(WPARAM wParam, LPARAM lParam);
  virtual bool OnPaint(WPARAM wParam, LPARAM lParam);  // true: validate the window yourself
  virtual bool OnTimer(WPARAM wParam, LPARAM lParam);

  // WindowMade when the window exists and is shown; LoadTemplate's TemplateResult when the
  // block is unreadable; WindowNotMade when there is no window afterwards.
  int32_t CreateAndShow(const ByteString& templateBlock, HWND parent, HINSTANCE instance);
  // WindowMade, or WindowNotMade when the top-level window cannot be created.
  int32_t CreateWindows(HINSTANCE instance, HWND parent);
  // Stores the window's screen position in x and y.
  void PlaceWindow();
  // WindowMade when the control's window exists, WindowNotMade when it does not.
  int32_t CreateControl(HINSTANCE instance, ControlTemplate& control);

  ControlTemplate* Control(int32_t index) const {
    return static_cast<ControlTemplate*>(controls.Get(index));
  }

  ByteString caption;
  ByteString faceName;
  PointerList controls;  // of ControlTemplate, owned by this object

private:
  bool ownsWindow_ = false;  // false for a window adopted from the caller
};

// The window object whose window is live; the window procedure serves it.
extern DialogTemplate* CurrentWindow;
// The screen's vertical resolution in per-mille of 96 dots per inch; 1000 means no scaling.
extern int32_t DpiScale;

// value * DpiScale / 1000, truncating toward zero; a result beyond 32 bits is held at the
// nearest 32-bit value.
int32_t ScaleByDpi(int32_t value);

// The 32-bit value nearest to a 64-bit one. Sums of template values and system metrics are
// taken in 64 bits and brought back with this. (The uninstaller links no division routines for
// 64-bit numbers: such sums are added, multiplied and compared, never divided.)
int32_t Clamp32(int64_t value);

// Language variant, colour sentinels, brush and scaling of a freshly read control.
void PrepareControl(ControlTemplate& control);
// Keeps the text's variant for languageId, else its language-1 variant, else all of it.
void SelectLanguageText(ByteString& text, int32_t languageId);

// The address that a static reading "Dornik Software" links to.
extern const char kMakerWebAddress[];

// Reads "hyperlink:" markup (the keyword included) into its display text and target; false,
// with both as they were, when it is not well formed. The display text may be the markup's own
// string.
bool ReadHyperlinkMarkup(const ByteString& markup, ByteString& displayText, ByteString& target);
