#include "window/template_window_proc.h"

#include <shellapi.h>

HINSTANCE(WINAPI* ShellOpen)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT) = ShellExecuteA;

namespace {

// While a link is hovered, this timer notices the pointer leaving the window, which sends no
// further mouse moves. (Systems before Windows 98 have no call that reports the leaving.)
const UINT_PTR kLeaveTimerId = 0x564C;
const UINT kLeaveCheckMs = 100;

bool IsHyperlinkWindow(HWND control) { return GetWindowLongA(control, GWL_USERDATA) == 1; }

void EndHover(DialogTemplate& owner) {
  RestoreTextColours();
  owner.hoveredControl = nullptr;
  owner.stateFlags &= ~kHoveringLink;
  KillTimer(owner.window, kLeaveTimerId);
}

void CALLBACK CheckPointerLeft(HWND window, UINT, UINT_PTR, DWORD) {
  DialogTemplate* owner = CurrentWindow;
  if (!owner || !(owner->stateFlags & kHoveringLink)) {
    KillTimer(window, kLeaveTimerId);
    return;
  }
  POINT point;
  RECT client;
  GetCursorPos(&point);
  ScreenToClient(owner->window, &point);
  GetClientRect(owner->window, &client);
  if (!PtInRect(&client, point)) EndHover(*owner);
}

// The child under a point of the screen that the user can see and use: the first in z-order
// that is visible, enabled and holds the point. Hidden and disabled children
// (ChildWindowFromPoint returns them too) are passed over. Null when there is none.
HWND UsableChildAt(HWND window, POINT point) {
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child) || !IsWindowEnabled(child)) continue;
    RECT frame;
    if (GetWindowRect(child, &frame) && PtInRect(&frame, point)) return child;
  }
  return nullptr;
}

void StartHover(DialogTemplate& owner, ControlTemplate& link) {
  owner.hoveredControl = &link;
  owner.stateFlags |= kHoveringLink;
  link.textColour = kHoverColour;
  InvalidateRect(link.window, nullptr, FALSE);
  SetTimer(owner.window, kLeaveTimerId, kLeaveCheckMs, CheckPointerLeft);
}

// The hover follows the link under the pointer: moving from one link straight onto another
// hands it over, anything else ends it.
void TrackHover(DialogTemplate& owner, LPARAM lParam) {
  if (!(owner.stateFlags & kHasHyperlinks)) return;
  POINT point = {static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))};
  ClientToScreen(owner.window, &point);
  HWND child = UsableChildAt(owner.window, point);
  ControlTemplate* link = child && IsHyperlinkWindow(child) ? FindControlByHandle(child) : nullptr;
  if (link) SetCursor(owner.handCursor);
  if ((owner.stateFlags & kHoveringLink) && owner.hoveredControl == link) return;
  if (owner.stateFlags & kHoveringLink) EndHover(owner);
  if (link) StartHover(owner, *link);
}

// WM_SETCURSOR while a link is hovered: true when the pointer is still over that link. The
// message names the window under the pointer; a link lets the mouse through to the window, so
// there the child at the pointer decides.
bool PointerStillOnHoveredLink(DialogTemplate& owner, HWND under) {
  if (!owner.hoveredControl) return false;
  if (under == owner.window) {
    POINT point;
    GetCursorPos(&point);
    under = UsableChildAt(owner.window, point);
  }
  return under && under == owner.hoveredControl->window;
}

// Colours for a control's drawing; null when the message is not about one of the controls.
LRESULT ControlColours(UINT message, HDC context, ControlTemplate* control, bool* handled) {
  *handled = false;
  if (!control) return 0;
  bool editLike = control->type == kEditControl || control->type == kRichEditControl;
  // Edit boxes and list boxes paint their own background colour behind the text; the others
  // draw their text on the brush.
  bool paintsBackground;
  switch (message) {
    case WM_CTLCOLOREDIT:
      if (!editLike) return 0;
      paintsBackground = true;
      break;
    case WM_CTLCOLORLISTBOX:
      if (control->type != kListBoxControl || !control->backgroundBrush) return 0;
      paintsBackground = true;
      break;
    case WM_CTLCOLORSTATIC:
      paintsBackground = editLike;
      break;
    default:  // WM_CTLCOLORBTN
      paintsBackground = false;
      break;
  }
  SetTextColor(context, control->textColour);
  if (paintsBackground)
    SetBkColor(context, control->backgroundColour);
  else
    SetBkMode(context, TRANSPARENT);
  *handled = true;
  return reinterpret_cast<LRESULT>(control->backgroundBrush);
}

}  // namespace

ControlTemplate* FindControlByHandle(HWND control) {
  DialogTemplate* owner = CurrentWindow;
  if (!owner || !control) return nullptr;
  for (int32_t i = 0; i < owner->controls.Count(); ++i) {
    if (owner->Control(i)->window == control) return owner->Control(i);
  }
  return nullptr;
}

void RestoreTextColours() {
  DialogTemplate* owner = CurrentWindow;
  if (!owner) return;
  for (int32_t i = 0; i < owner->controls.Count(); ++i) {
    ControlTemplate* control = owner->Control(i);
    if (control->textColour == control->normalTextColour) continue;
    control->textColour = control->normalTextColour;
    InvalidateRect(control->window, nullptr, FALSE);
  }
}

LRESULT CALLBACK TemplateWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogTemplate* owner = CurrentWindow;
  if (!owner) return DefWindowProcA(window, message, wParam, lParam);
  bool handled = false;
  switch (message) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      HDC context = reinterpret_cast<HDC>(wParam);
      ControlTemplate* control = FindControlByHandle(reinterpret_cast<HWND>(lParam));
      LRESULT brush = ControlColours(message, context, control, &handled);
      if (handled) return brush;
      break;
    }
    case WM_MOUSEMOVE:
      TrackHover(*owner, lParam);
      break;
    case WM_SETCURSOR:
      if (owner->stateFlags & kHoveringLink) {
        if (PointerStillOnHoveredLink(*owner, reinterpret_cast<HWND>(wParam))) {
          SetCursor(owner->handCursor);
          return TRUE;
        }
        EndHover(*owner);  // over another control now, which gets its own cursor
      }
      break;
    case WM_LBUTTONDOWN:
      // The link under the click is the one that opens, whatever the last mouse move said.
      TrackHover(*owner, lParam);
      if ((owner->stateFlags & kHoveringLink) && owner->hoveredControl)
        ShellOpen(nullptr, "open", owner->hoveredControl->linkTarget.CStr(), nullptr, nullptr,
                  SW_SHOWMAXIMIZED);
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE && (owner->stateFlags & kHoveringLink)) EndHover(*owner);
      break;
    case WM_NCDESTROY:
      // The handle may soon name another window: the object must not use it any more.
      if (window == owner->window) owner->window = nullptr;
      break;
    case WM_CLOSE: handled = owner->OnClose(wParam, lParam); break;
    case WM_COMMAND: handled = owner->OnCommand(wParam, lParam); break;
    case WM_INITDIALOG: handled = owner->OnInitDialog(window, wParam, lParam); break;
    case WM_NOTIFY: handled = owner->OnNotify(wParam, lParam); break;
    case WM_PAINT: handled = owner->OnPaint(wParam, lParam); break;
    case WM_TIMER: handled = owner->OnTimer(wParam, lParam); break;
    default: break;
  }
  if (handled) return 1;
  return DefWindowProcA(window, message, wParam, lParam);
}
