#include "shared_files.h"

#include <string.h>

#include "engine/changes.h"
#include "engine/com_server.h"
#include "engine/kept_files.h"
#include "engine/message_loop.h"
#include "engine/removal_state.h"
#include "engine/run_log.h"
#include "foundation/file_identity.h"
#include "foundation/file_utils.h"
#include "foundation/handle_owners.h"
#include "info/message_table.h"
#include "info/section_lines.h"
#include "info/window_controls.h"

namespace {

const char kSharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const REGSAM kReadWrite = KEY_READ | KEY_WRITE;

bool IsGoneError(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

struct SharedFilePass {
  const RunState& run;
  KeyOwner counts;  // the reference counts, open while the pass lasts
  bool yesToAll;
  bool noToAll;
  ByteString decisions;  // this run's plain Yes and No answers
  ByteString current;    // the current line's path, one buffer for every line
  ByteString identity;   // its identity

  // "Shared what: item", a line of this pass.
  static void Log(const char* what, const ByteString& item) {
    LogText("Shared ");
    LogItem(what, item);
  }

  void WriteCount(ByteString& path, DWORD count, const char* why) {
    RunChanges->writeCount(counts.Get(), path.CStr(), count);
    if (!RunLogActive()) return;
    LogText("Shared ");
    LogText(LOG_NOTED "file " PREVIEW_WORDS("kept", "would stay"));
    LogText(why);
    LogText(", count " PREVIEW_WORDS("now", "would become") " ");
    LogNumber(count);
    LogText(": ");
    LogBytes(path);
    LogEndLine();
  }

  // The file stays, and so does its count as it was; it is listed with the files not removed,
  // and logged with why, a line's words after "Shared ".
  void Keep(ByteString& path, const char* why) {
    FilesNotRemoved.AppendLine(path);
    Log(why, path);
  }

  // The count goes only once the file has: a file that stays keeps the count it had. True
  // when the file is gone.
  bool Remove(ByteString& path, bool comServer) {
    if (RunChanges->fileAttributes(path.CStr()) == INVALID_FILE_ATTRIBUTES &&
        IsGoneError(GetLastError())) {
      RunChanges->deleteCount(counts.Get(), path.CStr());
      Log("file missing, its count " PREVIEW_WORDS("", "would be ") "removed", path);
      return true;
    }
    if (comServer) {
      if (!RunChanges->unregisterComServer(path.CStr())) {
        Keep(path, LOG_NOTED "COM server could not be unregistered, its file and count "
                       PREVIEW_WORDS("kept", "would stay"));
        return false;
      }
      Log("COM server " PREVIEW_WORDS("", "would be ") "unregistered", path);
    }
    RunChanges->clearReadOnly(path.CStr(), false);
    if (!RunChanges->deleteFile(path.CStr())) {
      Keep(path, LOG_NOTED "file could not be removed, "
                     PREVIEW_WORDS("its count kept", "it and its count would stay"));
      return false;
    }
    RunChanges->deleteCount(counts.Get(), path.CStr());
    Log(LOG_NOTED "file " PREVIEW_WORDS("", "would be ") "removed", path);
    return true;
  }

  void Record(const ByteString& path, char answer) {
    if (decisions.Length() != 0) decisions.Append("\r\n");
    decisions.Append(path);
    decisions.AppendByte(static_cast<uint8_t>(answer));
  }

  // True when the file, which nothing counts any more, is to be removed; otherwise why says
  // why it stays.
  bool DecideUncounted(ByteString& path, const char*& why) {
    why = " by the answer No";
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
      case kSharedAnswered | SharedNoToAll:
        noToAll = true;
        return false;
      case kSharedAnswered | SharedYesToAll:
        yesToAll = true;
        return true;
      case kSharedAnswered | SharedYes:
        Record(path, '2');
        return true;
      case kSharedAnswered | SharedNo:
        Record(path, '1');
        return false;
      default:
        // Never shown (-1), or ended by a quit message, which the dialog posts again: nobody
        // agreed to the removal, and nothing is recorded, so a later listing asks again.
        why = answer == -1 ? " as its question could not be shown"
                           : " as its question was not answered";
        return false;
    }
  }

  // The file's count: only a missing value counts as 0. A value that is no 4-byte REG_DWORD,
  // or one that cannot be read, is no count; false then.
  bool ReadCount(ByteString& path, DWORD& count) {
    DWORD type = REG_NONE;
    DWORD size = sizeof count;
    const LONG result = RunChanges->readCount(counts.Get(), path.CStr(), &type, &count, &size);
    if (result == ERROR_FILE_NOT_FOUND) {
      count = 0;
      return true;
    }
    return result == ERROR_SUCCESS && type == REG_DWORD && size == sizeof count;
  }

  // Without the counts no count is lowered: the line's file stays for the users it had, and is
  // named as not removed.
  void KeepCounted(const ByteString& line) {
    bool comServer = false;
    ReadSharedLine(line, current, comServer);
    if (!IsFullPath(current)) return;
    KeepFile(current, KeptSharedFile);
    Keep(current, LOG_NOTED "file " PREVIEW_WORDS("kept", "would stay")
                      ", its count cannot be lowered");
  }

  void Release(const ByteString& line) {
    bool comServer = false;
    ReadSharedLine(line, current, comServer);
    // An empty line or one that is no full path names no file of the installation: its value
    // would be the key's default value, its file one in the current directory.
    if (!IsFullPath(current)) {
      LogText("Shared file");
      LogItem(kLineSkipped, line);
      return;
    }
    DWORD count = 0;
    const char* why = nullptr;
    FileIdentity(current, identity);
    if (!ReadCount(current, count)) {
      // Not a count this pass wrote or can lower: the file and the value stay as they are.
      Log("file " PREVIEW_WORDS("", "would be ") "left alone, its count is no 4-byte number",
          current);
    } else if (count >= 2) {
      WriteCount(current, count - 1, " for its other users");
    } else if (FindKept(identity) == KeptBackupTarget) {
      // It was there before the installation: nobody is asked to remove it.
      WriteCount(current, 0, " as a backup's target that was there before the installation");
    } else if (DecideUncounted(current, why)) {
      if (Remove(current, comServer)) return;
    } else {
      WriteCount(current, 0, why);
    }
    // Every file that stays here stays in the file pass too, whatever Files lists.
    KeepIdentity(identity, KeptSharedFile);
  }
};

}  // namespace

LONG(WINAPI* SharedCountsOpen)(HKEY, LPCSTR, DWORD, REGSAM, PHKEY) = RegOpenKeyExA;

void RunSharedFilePass(const RunState& run) {
  const ByteString& section = run.sections.shared;
  if (section.Length() != 0) {
    HKEY counts = nullptr;
    const bool opened = SharedCountsOpen(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, kReadWrite,
                                         &counts) == ERROR_SUCCESS;
    if (!opened) {
      LogLine("Shared files " PREVIEW_WORDS("not", "would not be")
              " released: the reference counts cannot be opened");
    }
    SharedFilePass pass{run,          KeyOwner(opened ? counts : nullptr), run.silent, false,
                        ByteString(), ByteString(),                        ByteString()};
    int32_t cursor = 0;
    ByteString line;
    while (NextSectionLine(section, cursor, line, false)) {
      if (opened) {
        pass.Release(line);
      } else {
        pass.KeepCounted(line);
      }
    }
  }
  ShowStepMarker(kSharedFilesMarker);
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
      EndDialog(dialog, kSharedAnswered | id);
      return TRUE;
    }
  }
  return FALSE;
}
