#include "shared_files.h"

#include <string.h>

#include "engine/com_server.h"
#include "engine/message_loop.h"
#include "engine/run_log.h"
#include "foundation/file_utils.h"
#include "info/message_table.h"
#include "info/section_lines.h"

namespace {

const char kSharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const REGSAM kReadWrite = KEY_READ | KEY_WRITE;

struct SharedFilePass {
  const RunState& run;
  HKEY counts;
  bool yesToAll;
  bool noToAll;
  ByteString decisions;  // this run's plain Yes and No answers

  void WriteCount(ByteString& path, DWORD count, const char* why) {
    RegSetValueExA(counts, path.CStr(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count),
                   sizeof count);
    if (!RunLogActive()) return;
    LogText("Shared file kept");
    LogText(why);
    LogText(", count now ");
    LogNumber(static_cast<int32_t>(count));
    LogText(": ");
    LogBytes(path);
    LogEndLine();
  }

  void Remove(ByteString& path, bool comServer) {
    RegDeleteValueA(counts, path.CStr());
    ClearReadOnly(path.CStr());
    if (comServer) {
      LogItem(UnregisterComServer(path.CStr()) ? "Shared COM server unregistered"
                                               : "Shared COM server could not be unregistered",
              path);
    }
    LogItem(DeleteFileA(path.CStr()) ? "Shared file removed" : "Shared file could not be removed",
            path);
  }

  void Record(const ByteString& path, char answer) {
    if (decisions.Length() != 0) decisions.AppendText("\r\n", 0);
    decisions.Append(path);
    decisions.AppendByte(static_cast<uint8_t>(answer));
  }

  // True when the file, which nothing counts any more, is to be removed.
  bool DecideUncounted(ByteString& path) {
    switch (FindRecordedAnswer(decisions, path)) {
      case AnswerKeep: return false;
      case AnswerRemove: return true;
      default: break;
    }
    if (noToAll) return false;
    if (yesToAll) return true;
    const INT_PTR answer =
        DialogBoxParamA(run.instance, MAKEINTRESOURCEA(kRemoveSharedFileDialog), run.window,
                        RemoveSharedFileProc, reinterpret_cast<LPARAM>(path.CStr()));
    switch (answer) {
      case SharedNoToAll:
        noToAll = true;
        return false;
      case SharedNo:
        Record(path, '1');
        return false;
      case SharedYesToAll:
        yesToAll = true;
        return true;
      default:  // Yes, or a dialog that could not be shown
        Record(path, '2');
        return true;
    }
  }

  void Release(const ByteString& line) {
    ByteString path;
    bool comServer = false;
    ReadSharedLine(line, path, comServer);
    // An empty line or one that is no full path names no file of the installation: its value
    // would be the key's default value, its file one in the current directory.
    if (!IsFullPath(path)) {
      LogItem("Shared file line skipped, not a full path", line);
      return;
    }
    DWORD count = 0;
    DWORD size = sizeof count;
    RegQueryValueExA(counts, path.CStr(), nullptr, nullptr, reinterpret_cast<BYTE*>(&count), &size);
    if (count >= 2) {
      WriteCount(path, count - 1, " for its other users");
    } else if (DecideUncounted(path)) {
      Remove(path, comServer);
    } else {
      WriteCount(path, 0, " by the answer No");
    }
  }
};

}  // namespace

void RunSharedFilePass(const RunState& run) {
  const ByteString& section = run.sections.shared;
  HKEY counts = nullptr;
  if (section.Length() != 0 &&
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, kReadWrite, &counts) == ERROR_SUCCESS) {
    SharedFilePass pass{run, counts, run.silent, false, ByteString()};
    int32_t cursor = 0;
    ByteString line;
    while (NextSectionLine(section, cursor, line, false)) pass.Release(line);
    RegCloseKey(counts);
  } else if (section.Length() != 0) {
    LogLine("Shared files not released: the reference counts cannot be opened");
  }
  ShowStepMarker(62);
}

int FindRecordedAnswer(const ByteString& decisions, const ByteString& path) {
  int32_t cursor = 0;
  ByteString line;
  while (decisions.IsValidIndex(cursor)) {
    decisions.ReadLine(&cursor, line, false);
    if (line.Length() == path.Length() + 1 &&
        (path.Length() == 0 || memcmp(line.Data(), path.Data(), path.Length()) == 0)) {
      return line.ByteAt(line.Length() - 1) - '0';
    }
  }
  return AnswerNone;
}

INT_PTR CALLBACK RemoveSharedFileProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ByteString question(MessageText(4));
    FillPlaceholder(question, reinterpret_cast<const char*>(lParam));
    SetDlgItemTextA(dialog, kSharedQuestionText, question.CStr());
    const struct {
      int button;
      int32_t messageId;
    } buttons[] = {{SharedYes, 11}, {SharedNo, 12}, {SharedYesToAll, 9}, {SharedNoToAll, 10}};
    for (const auto& b : buttons) SetDlgItemTextA(dialog, b.button, MessageText(b.messageId));
    return TRUE;
  }
  if (message == WM_COMMAND) {
    const int id = LOWORD(wParam);
    if (id == SharedYes || id == SharedNo || id == SharedYesToAll || id == SharedNoToAll) {
      EndDialog(dialog, id);
      return TRUE;
    }
  }
  return FALSE;
}
