// The Details dialog (resource 103): what could not be removed, in one read-only field, under
// the message table's headings 5 (files), 6 (directories) and 7 (registry keys).
#pragma once

#include <windows.h>

#include "foundation/byte_string.h"

const int kDetailsDialog = 103;
const int kDetailsTextField = 1009;

// The field's text: each non-empty list under its heading, the groups separated by an empty
// line; it ends with the last list line's own CR LF, or is empty.
void BuildDetailsText(ByteString& text);

// The dialog's procedure. Its title and button text come from the owner's Details and Finish
// buttons (kDetailsButton, kFinishButton); it ends, always with 1, on its button, Enter and the
// close box, never on Escape.
INT_PTR CALLBACK DetailsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
