// One file in two sections, or under two spellings, end to end: real uninstaller copies run on
// installations that list a file as shared and as installed, a backup's copy or target also in
// Files or Shared, a file under its short name or with "." and "..", and a folder in Files.
// Each case checks that the original, shared or user's file survives with its bytes, the log
// lines that say why, the end line's counts, and that a preview of the same layout says the same.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e/windows_version.h"
#include "support/file_holding.h"
#include "support/registry_state.h"
#include "support/robot.h"
#include "support/scratch_dir.h"
#include "support/uninstaller_copies.h"
#include "support/waiting.h"

namespace {

const DWORD kBoundedRun = 20000;

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// How a preview words the lines that these cases look for.
std::string InPreviewWords(std::string line) {
  const std::pair<const char*, const char*> starts[] = {
      {"Shared file kept", "Shared file would stay"},
      {"Shared file left alone", "Shared file would be left alone"},
      {"File kept, the shared-file pass kept it", "File would stay, the shared-file pass would keep it"},
      {"File kept, a backup's target", "File would stay, a backup's target"},
      {"Backup discarded", "Backup would be discarded"},
      {"Folder removed", "Folder would be removed"},
      {"Folder not removed", "Folder would stay"},
      {"Shared files not released", "Shared files would not be released"},
  };
  for (const auto& start : starts) {
    if (StartsWith(line, start.first)) {
      line = start.second + line.substr(strlen(start.first));
      break;
    }
  }
  const std::pair<const char*, const char*> fragments[] = {
      {", count now ", ", count would become "},
      {" files not removed, ", " files would not be removed, "},
      {" folders not removed, ", " folders would not be removed, "},
      {" keys not removed; restart needed: ", " keys would not be removed; restart would be needed: "},
  };
  for (const auto& fragment : fragments) {
    const size_t at = line.find(fragment.first);
    if (at != std::string::npos) line.replace(at, strlen(fragment.first), fragment.second);
  }
  return line;
}

// A preview's line without the note that says why something would stay.
std::string WithoutNote(const std::string& line) {
  const size_t at = line.rfind(" (");
  return at != std::string::npos && line.back() == ')' && line.find(" (copy ") == std::string::npos
             ? line.substr(0, at)
             : line;
}

std::string ShortPath(const std::string& path) {
  char buffer[MAX_PATH];
  const DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
  return length && length < MAX_PATH ? std::string(buffer, length) : std::string();
}

FILETIME LastWrite(const std::string& path) {
  WIN32_FIND_DATAA found = {};
  FindClose(FindFirstFileA(path.c_str(), &found));
  return found.ftLastWriteTime;
}

// A backup whose target is still the file the installation left, so that Yes puts it back.
Backup Restorable(const std::string& copy, const std::string& target) {
  const FILETIME time = LastWrite(target);
  return {copy, target, 0, 0, time.dwHighDateTime, time.dwLowDateTime};
}

const char kPutBack[] = "Put the replaced files back?";

// The top-level box of the program that shows the text; null on timeout.
HWND WaitForBoxSaying(const Program& program, const std::string& text) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (HWND window : TopWindows(program.Id())) {
          if (MessageBoxText(window) == text) {
            found = window;
            return true;
          }
        }
        return false;
      },
      10000, 50);
  return found;
}

// One layout: what it lists, how its run is answered, and what must be true afterwards.
struct Overlap {
  std::string what;
  std::function<void(Installation&)> list;
  std::vector<std::string> lines;  // each in the run's log, and in the preview's in its words
  std::string end;                 // the counts part of the end line
  std::function<void()> check;     // what survives, with its bytes and counts
  // Answers the questions of an interactive run after its confirmation; none: a silent run,
  // previewed first.
  std::function<void(Program&)> answer = nullptr;
  bool byShortPath = false;        // the copy is started by its short path
  std::string copyName = "";       // the copy's name in the scratch folder, when not the default
};

class TwoSections : public testing::Test {
protected:
  void TearDown() override {
    for (const std::string& name : sharedValues_) {
      DeleteRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, name);
    }
    ForgetPendingDeletions(dir_.Path(""));
    for (const std::string& moved : moved_) {
      ForgetPendingDeletions(moved);
      DeleteFileA(moved.c_str());
    }
  }

  void Count(const std::string& path, DWORD count) {
    sharedValues_.push_back(path);
    ASSERT_TRUE(SetRegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, path, count));
  }
  long long CountOf(const std::string& path) {
    return RegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, path);
  }
  // A file whose bytes must stay as they are.
  std::string Survivor(const std::string& relative, const std::string& bytes) {
    const std::string path = dir_.Write(relative, bytes);
    survivors_.push_back({path, bytes});
    return path;
  }

  // The log's lines without the header; the uninstaller's moved file is cleaned up later.
  std::vector<std::string> LogLines(const std::string& log) {
    std::vector<std::string> lines = ReadLines(log);
    if (!lines.empty()) lines.erase(lines.begin());
    for (const std::string& line : lines) {
      const size_t to = line.rfind(" to ");
      if (StartsWith(line, "Uninstaller moved out of the application's folder: ") &&
          to != std::string::npos) {
        moved_.push_back(line.substr(to + 4));
      }
    }
    return lines;
  }

  void RunCase(const Overlap& c, int number) {
    SCOPED_TRACE(c.what);
    Installation installation = TestInstallation("Two Sections App " + std::to_string(number));
    installation.messages.push_back({3, kPutBack});
    c.list(installation);
    const std::string name =
        c.copyName.empty() ? "copies\\uninstall" + std::to_string(number) + ".exe" : c.copyName;
    const std::string copy = PackUninstaller(dir_, VersionedName(name), installation);
    const std::string started = c.byShortPath ? ShortPath(copy) : copy;
    if (c.byShortPath) {
      ASSERT_NE(started.find('~'), std::string::npos) << "no generated short name: " << started;
    }
    const std::string log = dir_.Path("run" + std::to_string(number) + ".log");
    const std::string previewLog = dir_.Path("preview" + std::to_string(number) + ".log");
    DWORD exitCode = 99;
    if (!c.answer) {
      Program preview;
      ASSERT_TRUE(preview.Start(Quoted(started) + " /PREVIEW /LOG=" + Quoted(previewLog)));
      ASSERT_TRUE(preview.Wait(kBoundedRun, exitCode)) << "the preview did not end in time";
      EXPECT_EQ(exitCode, 1u);
      Program run;
      ASSERT_TRUE(run.Start(Quoted(started) + " /SILENT /LOG=" + Quoted(log)));
      ASSERT_TRUE(run.Wait(kBoundedRun, exitCode)) << "the run did not end in time";
    } else {
      Program run;
      ASSERT_NE(StartConfirmed(run, Quoted(started) + " /LOG=" + Quoted(log)), nullptr);
      c.answer(run);
      exitCode = WaitPressingFinish(run);
    }
    EXPECT_EQ(exitCode, 1u);
    const std::vector<std::string> lines = LogLines(log);
    for (const std::string& line : c.lines) {
      EXPECT_TRUE(HasLine(lines, line)) << line << "\nin the log:\n" << Joined(lines);
    }
    ASSERT_FALSE(lines.empty());
    const std::string end = "End: " + c.end + "; exit code 1";
    EXPECT_EQ(lines.back(), end) << Joined(lines);
    c.check();
    if (c.answer) return;
    std::vector<std::string> previewed = LogLines(previewLog);
    for (std::string& line : previewed) line = WithoutNote(line);
    for (const std::string& line : c.lines) {
      EXPECT_TRUE(HasLine(previewed, InPreviewWords(line)))
          << InPreviewWords(line) << "\nin the preview:\n" << Joined(previewed);
    }
    ASSERT_FALSE(previewed.empty());
    EXPECT_EQ(previewed.back(), InPreviewWords(end)) << Joined(previewed);
  }


  void ExpectSurvivors() const {
    for (const auto& file : survivors_) {
      EXPECT_EQ(ReadWholeFile(file.first), file.second) << file.first;
    }
  }

  ScratchDir dir_{"two-sections"};
  std::vector<std::string> sharedValues_, moved_;
  std::vector<std::pair<std::string, std::string>> survivors_;
};

TEST_F(TwoSections, WhatOnePassKeepsNoOtherRemoves) {
  const std::string none = "0 files not removed, 0 folders not removed, 0 keys not removed; "
                           "restart needed: no";
  const std::string keptShared = "File kept, the shared-file pass kept it: ";
  const std::string keptTarget =
      "File kept, a backup's target that was there before the installation: ";
  std::vector<Overlap> cases;

  // A shared file still counted by others, also listed as installed, stays with its count.
  const std::string counted = Survivor("common\\k.dll", "shared k");
  Count(counted, 3);
  cases.push_back({"shared file with a count of 3, also in Files",
                   [=](Installation& i) {
                     i.shared = {{counted, false}};
                     i.files = {counted};
                   },
                   {"Shared file kept for its other users, count now 2: " + counted,
                    keptShared + counted},
                   none, [=] { EXPECT_EQ(CountOf(counted), 2); }});

  // A count that is no 4-byte number is left alone, and so is its file.
  const std::string textCount = Survivor("common\\k2.dll", "shared k2");
  sharedValues_.push_back(textCount);
  ASSERT_TRUE(SetRegistryString(HKEY_LOCAL_MACHINE, kSharedDllsKey, textCount, "1"));
  cases.push_back({"shared file with a text count, also in Files",
                   [=](Installation& i) {
                     i.shared = {{textCount, false}};
                     i.files = {textCount};
                   },
                   {"Shared file left alone, its count is no 4-byte number: " + textCount,
                    keptShared + textCount},
                   none, [=] {
                     EXPECT_EQ(ReadRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, textCount),
                               (RegistryValueData{true, REG_SZ, std::string("1", 2)}));
                   }});

  // Copies that cannot go back are the user's only originals: listed in Files, they stay.
  // One target is held without sharing, one shared for reading only (its copy-back fails).
  Program exclusiveHolder, readHolder;
  // The targets are read once their holders have ended, with the other survivors.
  const std::string held = Survivor("common\\t1.dll", "installed t1");
  const std::string readHeld = Survivor("common\\t2.dll", "installed t2");
  const std::string heldCopy = Survivor("bk\\t1.dll", "original t1");
  const std::string readHeldCopy = Survivor("bk\\t2.dll", "original t2");
  const Backup heldBackup = Restorable(heldCopy, held);
  const Backup readHeldBackup = Restorable(readHeldCopy, readHeld);
  ASSERT_TRUE(HoldOpen(exclusiveHolder, held, 60000));
  ASSERT_TRUE(HoldOpen(readHolder, readHeld, 60000, "read"));
  cases.push_back(
      {"backup copies also in Files, their targets held, Yes to put back",
       [=](Installation& i) {
         i.backups = {heldBackup, readHeldBackup};
         i.files = {heldCopy, readHeldCopy};
       },
       {"Backup not put back, the target could not be read; its copy kept: " + held + " (copy " +
            heldCopy + ")",
        "Backup could not be put back, its copy kept: " + readHeld + " (copy " + readHeldCopy +
            ")",
        "File kept, the backup pass kept it as the only original: " + heldCopy,
        "File kept, the backup pass kept it as the only original: " + readHeldCopy},
       "2 files not removed, 0 folders not removed, 0 keys not removed; restart needed: no",
       [] {},
       [](Program& run) {
         HWND question = WaitForBoxSaying(run, kPutBack);
         ASSERT_NE(question, nullptr);
         PressButton(question, IDYES);
       }});

  // A question that nobody answered is no consent to discard: Escape keeps every copy.
  const std::string escapedTarget = Survivor("common\\e.dll", "installed e");
  const std::string escapedCopy = Survivor("bk\\e.dll", "original e");
  cases.push_back(
      {"backup copy also in Files, Escape at put back",
       [=](Installation& i) {
         i.backups = {{escapedCopy, escapedTarget, 0, 0, 0, 0}};
         i.files = {escapedCopy};
       },
       {"Backup not put back, the question was not answered; its copy kept: " + escapedTarget +
            " (copy " + escapedCopy + ")",
        "File kept, the backup pass kept it as the only original: " + escapedCopy},
       "1 files not removed, 0 folders not removed, 0 keys not removed; restart needed: no",
       [] {},
       [](Program& run) {
         HWND question = WaitForBoxSaying(run, kPutBack);
         ASSERT_NE(question, nullptr);
         PostMessageA(GetDlgItem(question, IDYES), WM_KEYDOWN, VK_ESCAPE, 0);
         WaitUntil([&] { return !IsWindow(question); }, 5000, 50);
         EXPECT_FALSE(IsWindow(question)) << "Escape did not close the question";
       }});

  // A backup's target was there before the installation: as a shared file counted once it is
  // neither removed nor asked for, silently or not, and its count is written as 0.
  for (bool interactive : {false, true}) {
    const std::string suffix = interactive ? "i" : "s";
    const std::string target = Survivor("common\\b" + suffix + ".dll", "installed b");
    const std::string copy = dir_.Write("bk\\b" + suffix + ".dll", "original b");
    Count(target, 1);
    Overlap row{std::string("backup target also a shared file with a count of 1, ") +
                    (interactive ? "No to put back" : "silent"),
                [=](Installation& i) {
                  i.shared = {{target, false}};
                  i.backups = {{copy, target, 0, 0, 0, 0}};
                },
                {"Shared file kept as a backup's target that was there before the installation, "
                 "count now 0: " + target,
                 "Backup discarded: " + target + " (copy " + copy + ")"},
                none, [=] {
                  EXPECT_EQ(CountOf(target), 0);
                  EXPECT_FALSE(PathExists(copy));
                }};
    if (interactive) {
      row.answer = [](Program& run) {
        // No question about the shared file comes; the one about the backups does.
        HWND question = WaitForBoxSaying(run, kPutBack);
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(WaitForSharedFileDialog(run, 0), nullptr);
        PressButton(question, IDNO);
      };
    }
    cases.push_back(row);
  }

  // A backup's target listed in Files under another spelling of the same file.
  const std::string longTarget = Survivor("Common Components Folder\\Target Library.dll", "t");
  const std::string shortTarget = ShortPath(longTarget);
  ASSERT_NE(shortTarget.find('~'), std::string::npos) << shortTarget;
  const std::string dotted = dir_.Path("Common Components Folder\\.\\Sub\\..\\TARGET LIBRARY.DLL");
  for (const std::string& spelling : {shortTarget, dotted}) {
    const std::string copy =
        dir_.Write("bk\\target library" + std::to_string(cases.size()) + ".dll", "original");
    cases.push_back({"backup target in Files as " + spelling,
                     [=](Installation& i) {
                       i.backups = {{copy, longTarget, 0, 0, 0, 0}};
                       i.files = {spelling};
                     },
                     {keptTarget + spelling}, none, [] {}});
  }

  // The copy started by its short path: its long path in Files is still the uninstaller itself,
  // neither deleted nor left for deletion at restart.
  const std::string longCopy = dir_.Path(VersionedName("Long Application Folder\\uninstall.exe"));
  cases.push_back({"copy started by its short path",
                   [=](Installation& i) { i.files = {longCopy}; },
                   {"File left to the uninstaller's move, it is the uninstaller itself: " + longCopy},
                   none,
                   [=] {
                     for (const std::string& pending : PendingDeletions()) {
                       EXPECT_NE(lstrcmpiA(pending.c_str(), longCopy.c_str()), 0) << pending;
                     }
                   },
                   nullptr, true, "Long Application Folder\\uninstall.exe"});

  // A folder in Files is the folder pass's: one that the Directories section lists goes there,
  // one that it does not list stays with the user's file in it.
  const std::string emptyFolder = dir_.Path("app\\empty folder");
  dir_.MakeDir("app\\empty folder");
  const std::string userFolder = dir_.Path("app\\user folder");
  Survivor("app\\user folder\\notes.txt", "the user's notes");
  cases.push_back({"folders in Files",
                   [=](Installation& i) {
                     i.files = {emptyFolder, userFolder};
                     i.directories = {emptyFolder};
                   },
                   {"File line names a folder, left to the folder pass: " + emptyFolder,
                    "File line names a folder, left to the folder pass: " + userFolder,
                    "Folder removed: " + emptyFolder},
                   none, [=] { EXPECT_TRUE(PathExists(userFolder)); }});

  int number = 0;
  for (const Overlap& c : cases) RunCase(c, ++number);
  exclusiveHolder.Kill();
  readHolder.Kill();
  ExpectSurvivors();
}

}  // namespace
