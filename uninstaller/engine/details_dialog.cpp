/*
 * Joins the lists of items left behind into one text and shows it in a dialog. The field is filled
 * once, on WM_INITDIALOG, from the lists as they stand then, so the removal passes must have run
 * before. The captions are read from the owner's buttons.
 */
#include "details_dialog.h"

#include "engine/removal_state.h"
#include "info/message_table.h"
#include "info/window_controls.h"

namespace {

const int kControlTextBuffer = 256;

// An empty list adds nothing, not even its heading. The list's lines already end in CR LF, so the
// one AppendLine adds makes the empty line after the group.
void AppendGroup(ByteString& text, int32_t heading, const ByteString& lines) {
  if (lines.Length() == 0) return;
  text.Append(MessageText(heading));
  text.AppendText("\r\n", 2);
  text.AppendLine(lines);
}

// The text of one of the owner's controls, at most 255 characters; empty when it is missing.
void OwnerControlText(HWND owner, int id, ByteString& text) {
  char buffer[kControlTextBuffer];
  // The call returns the characters copied without the NUL, 0 on failure, so the index stays
  // within the buffer.
  buffer[GetDlgItemTextA(owner, id, buffer, kControlTextBuffer)] = 0;
  text.Assign(buffer);
}

void InitDialog(HWND dialog) {
  ByteString text;
  BuildDetailsText(text);
  SendDlgItemMessageA(dialog, kDetailsTextField, WM_SETTEXT, 0,
                      reinterpret_cast<LPARAM>(text.CStr()));
  SendDlgItemMessageA(dialog, kDetailsTextField, EM_SETREADONLY, TRUE, 0);

  const HWND owner = GetParent(dialog);
  ByteString label;
  OwnerControlText(owner, kFinishButton, label);
  SetDlgItemTextA(dialog, IDOK, label.CStr());

  // "&Details..." on the owner's button gives the title "Details".
  OwnerControlText(owner, kDetailsButton, label);
  label.EraseText("&", 0, 0, true);
  label.EraseText("...", 0, 0, true);
  SetWindowTextA(dialog, label.CStr());
}

}  // namespace

void BuildDetailsText(ByteString& text) {
  text.SetLength(0);
  AppendGroup(text, 5, FilesNotRemoved);
  AppendGroup(text, 6, DirectoriesNotRemoved);
  AppendGroup(text, 7, KeysNotRemoved);
  // Cuts the empty line after the last group; the test keeps the unsigned length from wrapping
  // when all lists are empty.
  if (text.Length() >= 2) text.SetLength(text.Length() - 2);
}

INT_PTR CALLBACK DetailsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) EndDialog(dialog, 1);
      return FALSE;
    case WM_CLOSE:
      EndDialog(dialog, 1);
      return FALSE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      // The read-only field asks as a static: it stays black on white all the same.
      const HDC context = reinterpret_cast<HDC>(wParam);
      SetTextColor(context, RGB(0, 0, 0));
      SetBkColor(context, RGB(0xFF, 0xFF, 0xFF));
      // SetBkColor colours only behind the characters; this brush fills the rest and, as a stock
      // object, needs no deleting.
      return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    }
    default:
      (void)lParam;
      return FALSE;
  }
}
