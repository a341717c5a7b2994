// The window object's life: construction, creation of its windows and its place on the screen.
#include "window/dialog_template.h"

#include "info/window_controls.h"
#include "window/images.h"
#include "window/template_window_proc.h"

DialogTemplate* CurrentWindow = nullptr;
int32_t DpiScale = 1000;

namespace {

const char kWindowClassName[] = "VLDialogTemplate";

// Stored sizes assume two pixels of frame on each side and an 18-pixel caption; larger system
// metrics enlarge the window, smaller ones never shrink it.
void AdjustToFrameMetrics(int32_t& width, int32_t& height) {
  int64_t edge = static_cast<int64_t>(GetSystemMetrics(SM_CXEDGE)) + GetSystemMetrics(SM_CXBORDER);
  if (edge > 2) width = Clamp32(width + 2 * edge - 4);
  edge = static_cast<int64_t>(GetSystemMetrics(SM_CYEDGE)) + GetSystemMetrics(SM_CYBORDER);
  if (edge > 2) height = Clamp32(height + 2 * edge - 4);
  int64_t caption = GetSystemMetrics(SM_CYCAPTION);
  if (caption > 18) height = Clamp32(height + caption - 18);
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

DialogTemplate::DialogTemplate() {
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
    window = CreateWindowExA(extendedStyle | WS_EX_DLGMODALFRAME, kWindowClassName,
                             ByteString(caption).CStr(), style & ~WS_VISIBLE, x, y, width,
                             height, parent, nullptr, instance, nullptr);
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
  // In 64 bits: the template's size and offsets are any 32-bit values.
  const int64_t left = area.left, top = area.top;
  const int64_t centreX = left + (static_cast<int64_t>(area.right) - left) / 2;
  const int64_t centreY = top + (static_cast<int64_t>(area.bottom) - top) / 2;
  const int64_t right = static_cast<int64_t>(area.right) - width;
  const int64_t bottom = static_cast<int64_t>(area.bottom) - height;
  int32_t column = 0, row = 0;  // 0 start, 1 centre, 2 end
  if (placement >= 1 && placement <= 8) {
    column = static_cast<int32_t>(placement % 3);
    row = static_cast<int32_t>(placement / 3);
  }
  int64_t placedX = column == 0 ? left : column == 1 ? centreX - width / 2 : right;
  int64_t placedY = row == 0 ? top : row == 1 ? centreY - height / 2 : bottom;
  placedX += x;
  placedY += y;
  // The far edge first, then the near one: a window larger than the area keeps its caption
  // and its left edge on the screen, and only its far side goes beyond the area.
  if (placedX > right) placedX = right;
  if (placedX < left) placedX = left;
  if (placedY > bottom) placedY = bottom;
  if (placedY < top) placedY = top;
  x = Clamp32(placedX);
  y = Clamp32(placedY);
}
