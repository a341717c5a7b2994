// The shared-file pass: the system's reference counts of the shared files that the installation
// raised, and the question whether to remove a file that no other application counts any more.
#pragma once

#include <windows.h>

#include "engine/run_state.h"
#include "foundation/byte_string.h"

// Lowers or removes the count of every Shared line, removing the files that are no longer
// counted when the user agrees (always in silent runs; a question that cannot be shown counts
// as No); then shows the step marker kSharedFilesMarker. Only a missing value counts as 0: a
// count that is no 4-byte REG_DWORD leaves the file and the value alone. A count goes only with
// its file: a file that cannot be deleted, or a COM server whose unregistration could not run,
// keeps the value as it was and is listed in FilesNotRemoved.
// Where the counts cannot be opened for writing, every Shared line's file stays, named in
// FilesNotRemoved. Every file that stays is kept from the file pass (kept_files.h); so is a
// backup's target, which is never removed here, and for which nobody is asked.
void RunSharedFilePass(const RunState& run);

// How the pass opens the reference counts: RegOpenKeyExA, unless a test stands in for a system
// where the user may not write them.
extern LONG(WINAPI* SharedCountsOpen)(HKEY key, LPCSTR subkey, DWORD options, REGSAM access,
                                      PHKEY result);

enum RecordedAnswer { AnswerNone = -1, AnswerKeep = 1, AnswerRemove = 2 };

// This run's earlier plain answer for the path (exact bytes and case), from decisions: lines of
// the path followed by '1' (No) or '2' (Yes), separated by CR LF. The first match counts.
int FindRecordedAnswer(const ByteString& decisions, const ByteString& path);

// The buttons of the "Remove shared file" dialog (resource 105).
enum SharedFileButton {
  SharedYes = 1005,
  SharedNo = 1006,
  SharedYesToAll = 1007,
  SharedNoToAll = 1008,
};
const int kRemoveSharedFileDialog = 105;
const int kSharedQuestionText = 1003;

// The dialog's result for a pressed button: kSharedAnswered | the button's id. The system's own
// results are never taken for an answer: -1 when the dialog cannot be shown, and the default
// button's id (Yes) when a quit message ends the dialog's loop.
const INT_PTR kSharedAnswered = 0x10000;

// Creation parameter: the path as NUL-terminated text. Only the four buttons end the dialog;
// Escape and the close box (IDCANCEL) leave it open.
INT_PTR CALLBACK RemoveSharedFileProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
