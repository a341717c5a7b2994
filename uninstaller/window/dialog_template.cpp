// The window object's life: construction, creation of its windows and its place on the screen.
#include "window/dialog_template.h"

#include "info/window_controls.h"
#include "window/images.h"
#include "window/template_reader.h"
#include "window/template_window_proc.h"

DialogTemplate* CurrentWindow = nullptr;
int32_t DpiScale = 1000;

namespace {

const char kWindowClassName[] = "VLDialogTemplate";

// Adds what the system's metric takes beyond what the stored size assumes, if anything.
void Enlarge(int32_t& size, int64_t metric, int32_t assumed) {
  if (metric > assumed) size = Clamp32(size + metric - assumed);
}

// Stored sizes assume two pixels of frame on each side and an 18-pixel caption; larger system
// metrics enlarge the window, smaller ones never shrink it.
void AdjustToFrameMetrics(int32_t& width, int32_t& height) {
  const int64_t edgeX = static_cast<int64_t>(GetSystemMetrics(SM_CXEDGE)) +
                        GetSystemMetrics(SM_CXBORDER);
  Enlarge(width, 2 * edgeX, 4);
  const int64_t edgeY = static_cast<int64_t>(GetSystemMetrics(SM_CYEDGE)) +
                        GetSystemMetrics(SM_CYBORDER);
  Enlarge(height, 2 * edgeY, 4);
  Enlarge(height, GetSystemMetrics(SM_CYCAPTION), 18);
}

// Where a window of size starts along one axis of the area, from first to last: at the start, in
// the centre or at the end (position 0, 1 or 2), moved by offset, and then kept inside the area.
// In 64 bits: the template's size and offsets are any 32-bit values.
int32_t PlaceAlong(int32_t areaFirst, int32_t areaLast, int32_t size, int32_t offset,
                   int32_t position) {
  const int64_t first = areaFirst, last = areaLast;
  const int64_t centre = first + (last - first) / 2;
  const int64_t end = last - size;
  int64_t placed = position == 0 ? first : position == 1 ? centre - size / 2 : end;
  placed += offset;
  // The far edge first, then the near one: a window larger than the area keeps its caption
  // and its left edge on the screen, and only its far side goes beyond the area.
  if (placed > end) placed = end;
  if (placed < first) placed = first;
  return Clamp32(placed);
}

void RegisterTemplateClass(HINSTANCE instance) {
  WNDCLASSEXA windowClass;
  memset(&windowClass, 0, sizeof windowClass);
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = TemplateWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClassName;
  RegisterClassExA(&windowClass);  // fails harmlessly when the class exists already
}

}  // namespace

DialogTemplate::DialogTemplate() : TemplateWindowState() {
  HWND desktop = GetDesktopWindow();
  HDC context = GetDC(desktop);
  int dotsPerInch = GetDeviceCaps(context, LOGPIXELSY);
  ReleaseDC(desktop, context);
  DpiScale = MulDiv(1000000, dotsPerInch, 72) / 1333;
}

DialogTemplate::~DialogTemplate() {
  if (CurrentWindow == this) CurrentWindow = nullptr;
  if (ownsWindow_ && window) DestroyWindow(window);
  for (int32_t i = 0; i < controls.Count(); ++i) {
    ControlTemplate* control = Control(i);
    // Stock objects ignore DeleteObject, so the shared null brush needs no test.
    if (control->backgroundBrush) DeleteObject(control->backgroundBrush);
    if (control->image) {
      if (control->type == kStaticControl && control->subtype == kStaticIcon) {
        // The program's own icon is shared by the system and never destroyed.
        if (control->imageId != kOwnIconImage) DestroyIcon(static_cast<HICON>(control->image));
      }
      else
        DeleteObject(control->image);
    }
    delete control;
  }
  if (normalFont) DeleteObject(normalFont);
  if (boldFont) DeleteObject(boldFont);
  if (linkFont) DeleteObject(linkFont);
}

bool DialogTemplate::OnClose(WPARAM, LPARAM) { return false; }
bool DialogTemplate::OnCommand(WPARAM, LPARAM) { return false; }
bool DialogTemplate::OnInitDialog(HWND, WPARAM, LPARAM) { return true; }
bool DialogTemplate::OnMessage(UINT, WPARAM, LPARAM) { return false; }
bool DialogTemplate::OnNotify(WPARAM, LPARAM) { return false; }
bool DialogTemplate::OnPaint(WPARAM, LPARAM) { return false; }
bool DialogTemplate::OnTimer(WPARAM, LPARAM) { return false; }

int32_t DialogTemplate::CreateAndShow(const ByteString& templateBlock, HWND parent,
                                      HINSTANCE instance) {
  // The window procedure serves this object from the first message of the creation on.
  CurrentWindow = this;
  int32_t result = LoadTemplate(*this, templateBlock);
  if (result < 0) return result;
  CreateWindows(instance, parent);
  if (!window) return WindowNotMade;
  SendMessageA(window, WM_INITDIALOG, 0, 0);
  for (int32_t i = 0; i < controls.Count(); ++i) {
    if (Control(i)->id == kFinishButton) {  // the focus starts there
      SetFocus(Control(i)->window);
      break;
    }
  }
  ShowWindow(window, SW_SHOWNORMAL);
  return WindowMade;
}

int32_t DialogTemplate::CreateWindows(HINSTANCE instance, HWND parent) {
  AdjustToFrameMetrics(width, height);
  PlaceWindow();
  if (style & WS_VISIBLE) {
    RegisterTemplateClass(instance);
    const char* title = caption.CStr();
    window = CreateWindowExA(extendedStyle | WS_EX_DLGMODALFRAME, kWindowClassName, title,
                             style & ~WS_VISIBLE, x, y, width, height, parent, nullptr, instance,
                             nullptr);
    if (!window) return WindowNotMade;
    ownsWindow_ = true;
  } else {
    // The caller's window receives the controls.
    window = parent;
    ownsWindow_ = false;
    // Without a window there is nothing to put controls into.
    if (!window) return WindowMade;
  }
  for (int32_t i = 0; i < controls.Count(); ++i) CreateControl(instance, *Control(i));
  return WindowMade;
}

void DialogTemplate::PlaceWindow() {
  RECT area;
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0))
    GetWindowRect(GetDesktopWindow(), &area);
  int32_t column = 0, row = 0;  // 0 start, 1 centre, 2 end
  if (placement >= 1 && placement <= 8) {
    column = static_cast<int32_t>(placement % 3);
    row = static_cast<int32_t>(placement / 3);
  }
  x = PlaceAlong(area.left, area.right, width, x, column);
  y = PlaceAlong(area.top, area.bottom, height, y, row);
}
