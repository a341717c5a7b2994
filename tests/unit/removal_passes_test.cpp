// The removal passes run inside the test process on real files and the real registry, so that
// their lists can be read: what was not removed, what was in use, what was scheduled.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/backup_pass.h"
#include "engine/file_holders.h"
#include "engine/file_removal.h"
#include "engine/changes.h"
#include "engine/kept_files.h"
#include "engine/message_loop.h"
#include "engine/removal_sequence.h"
#include "engine/removal_state.h"
#include "engine/restart_deletion.h"
#include "engine/run_log.h"
#include "engine/run_state.h"
#include "engine/shared_files.h"
#include "engine/temp_name_move.h"
#include "support/byte_string_helpers.h"
#include "support/counting_window.h"
#include "support/file_holding.h"
#include "support/host_paths.h"
#include "support/registry_state.h"
#include "support/robot.h"
#include "support/scratch_dir.h"
#include "support/swapped_changes.h"
#include "support/swapped_seam.h"

namespace {

// Ends every path with CR LF, the last one too, as the sections and the result lists are written.
// An empty string among the paths becomes an empty line, and no paths at all give an empty text,
// which stands for an empty list in the comparisons.
std::string Lines(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) text += path + "\r\n";
  return text;
}

// Records the delayed moves instead of making them, so that nothing is left in the prefix's
// list of renames at restart.
std::vector<std::string>& Scheduled() {
  // The replaced system calls are plain functions that can't reach a fixture's members, so they
  // share this list. It outlives a test, which is why SetUp clears it.
  static std::vector<std::string> scheduled;
  return scheduled;
}
// Reports success, so the passes go on as if the system had taken the move and a restart can
// become needed.
BOOL WINAPI RecordMove(const char* path) {
  Scheduled().push_back(path);
  return TRUE;
}
// Notes the path before it refuses, so a test can tell a move that was tried and refused from one
// that was never asked for. The error is set last, right before the caller can read it.
BOOL WINAPI RefuseMove(const char* path) {
  Scheduled().push_back(path);
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

// The folder that ScratchWindows reports. A test sets it before it puts ScratchWindows in place of
// the real source.
std::string& WindowsDirectory() {
  static std::string directory;
  return directory;
}
// Has the form of GetWindowsDirectoryA: lstrcpynA copies at most size - 1 characters and ends them
// with a null, and the result is the length without that null. The length is the full one even
// where the copy was cut.
UINT WINAPI ScratchWindows(LPSTR buffer, UINT size) {
  lstrcpynA(buffer, WindowsDirectory().c_str(), static_cast<int>(size));
  return static_cast<UINT>(WindowsDirectory().size());
}

// Runs the passes in this process against files in a scratch folder. Their results land in global
// lists that they append to, so the fixture empties these before a test; a test that runs a pass
// in several rounds has to empty them itself or expect the lines of all rounds.
class Passes : public testing::Test {
protected:
  void SetUp() override {
    run_.instance = GetModuleHandleA(nullptr);
    // A silent run asks no questions, so no dialog can hold up the tests. The test of the
    // shared-file question turns this off for itself.
    run_.silent = true;
    run_.noRemoveSelf = false;
    run_.preview = false;
    run_.window = nullptr;
    // A line left over from the test before would show up in the next comparison of the whole
    // list.
    FilesNotRemoved.Assign(static_cast<const char*>(nullptr));
    DirectoriesNotRemoved.Assign(static_cast<const char*>(nullptr));
    RestartNeeded = false;
    // The record of kept files also outlives a pass: the file pass consults what the shared-file
    // pass and KeepBackupTargets put there.
    ForgetKeptFiles();
    Scheduled().clear();
    changes_.system.scheduleAtRestart = RecordMove;
    // Tests change the current directory, and so does MoveOutOfTheWay.
    GetCurrentDirectoryA(MAX_PATH, savedDirectory_);
  }
  // Runs before the members are destroyed. Windows does not delete a folder that is a process's
  // current directory, so the process has to leave the scratch folder before dir_ goes.
  void TearDown() override { SetCurrentDirectoryA(savedDirectory_); }
  // Replaces the whole section, so an empty text empties it.
  void Section(ByteString& section, const std::string& text) { section = Make(text); }

  ScratchDir dir_{"removal-passes"};
  RunState run_;
  // A test may replace the system's calls again: they are put back as they were before it.
  SwappedChanges changes_;
  char savedDirectory_[MAX_PATH] = {0};
};

TEST_F(Passes, FilePassListsWhatStaysAndWhatIsInUse) {
  const std::string plain = dir_.Write("app\\plain.txt", "x");
  const std::string readOnly = dir_.Write("app\\read-only.txt", "x");
  // DeleteFileA refuses a read-only file, so this one goes only if the pass deals with the
  // attribute first.
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  const std::string held = dir_.Write("app\\held.txt", "x");
  const std::string folder = dir_.Path("app\\folder.txt");  // a folder where a file was listed
  dir_.MakeDir("app\\folder.txt");
  // A line that is no full path would be resolved against the current directory.
  SetCurrentDirectoryA(dir_.Path("").c_str());
  // Lies where the relative line "victim.txt" would lead from the current directory. If the pass
  // handed that line to the system as it stands, this file would be deleted.
  const std::string victim = dir_.Write("victim.txt", "x");

  Program holder;
  // Another process has to hold the file: without the holder the deletion would succeed, and the
  // test would show nothing about files in use.
  ASSERT_TRUE(HoldOpen(holder, held, 20000));

  // Mixes lines that name a file with ones that lead to no deletion: an empty line, a text too
  // short for a full path, a missing file and a file in a missing folder.
  Section(run_.sections.files, Lines({plain, "", "ab", readOnly, dir_.Path("app\\missing.txt"),
                                      dir_.Path("nowhere\\missing.txt"), held, folder,
                                      "victim.txt"}));
  ByteString inUse;
  RunFilePass(run_, inUse);
  holder.Kill();

  EXPECT_FALSE(PathExists(plain));
  EXPECT_FALSE(PathExists(readOnly));
  EXPECT_TRUE(PathExists(victim));
  // A missing file counts as done, and the folder and the lines that are no full path are passed
  // over, so the held file is the one entry.
  EXPECT_EQ(Bytes(FilesNotRemoved), Lines({held}));
  EXPECT_EQ(Bytes(inUse), Lines({held})) << "a folder is left to the folder pass";
  EXPECT_TRUE(PathExists(folder));
}

// Names the same holder for whatever path it is asked about, so the expected line does not depend
// on what the system can tell.
bool NamedHolder(const char*, ByteString& text) {
  text.AppendText(" (held by Notepad, process 1234)", 0);
  return true;
}

// A file in use is named with the programs that hold it where the system can tell (its Restart
// Manager); Wine's names nobody, and the lines then stay as they were.
TEST_F(Passes, FilePassNamesTheProgramsThatHoldAFile) {
  const std::string held = dir_.Write("app\\held.txt", "x");
  Program holder;
  ASSERT_TRUE(HoldOpen(holder, held, 20000));
  const struct {
    bool (*holders)(const char*, ByteString&);
    std::string named;
  } cases[] = {{AppendFileHolders, held},
               {NamedHolder, held + " (held by Notepad, process 1234)"}};
  for (const auto& c : cases) {
    // SetUp runs once for the whole test, so without this the second round would find the first
    // round's line in the list as well.
    FilesNotRemoved.Assign(static_cast<const char*>(nullptr));
    // Lasts until the end of the round and then puts the earlier lookup back.
    const SwappedSeam holders(AppendFileHolders, c.holders);
    Section(run_.sections.files, Lines({held}));
    const std::string log = dir_.Path("holders.log");
    ASSERT_TRUE(OpenRunLog(log.c_str()));
    ByteString inUse;
    RunFilePass(run_, inUse);
    CloseRunLog();
    EXPECT_EQ(Bytes(FilesNotRemoved), Lines({c.named}));
    EXPECT_EQ(Bytes(inUse), Lines({held})) << "the deletion at restart takes the path alone";
    // Searches for the line instead of comparing the whole log, so other lines in it do not
    // matter. The closing CR LF is part of the search: in the first case it shows that nothing
    // follows the path.
    EXPECT_NE(ReadWholeFile(log).find("File in use, left for deletion at restart: " + c.named +
                                      "\r\n"),
              std::string::npos)
        << ReadWholeFile(log);
  }
  holder.Kill();
}

// The targets of backups were there before the installation, and the uninstaller's own file
// is for the move: the file pass deletes neither, in any letter case.
TEST_F(Passes, FilePassLeavesBackupTargetsAndTheOwnFile) {
  const std::string own = dir_.Write("app\\Uninstall.exe", "own file");
  const std::string restored = dir_.Write("sys\\restored.dll", "original");
  const std::string replaced = dir_.Write("sys\\replaced.dll", "another program's");
  const std::string plain = dir_.Write("app\\plain.txt", "x");
  std::string upper = restored;
  // toupper is defined for the values of unsigned char and EOF; a plain char above 127 could be
  // negative, hence the inner cast.
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  run_.ownPath.Assign(own.c_str());
  // A backup line has six fields with TABs between them: the copy, the target and four numbers. No
  // copies are written to the backup folder, as this test is about the target field.
  Section(run_.sections.backups,
          Lines({dir_.Path("backup\\restored.dll") + "\t" + restored + "\t0\t0\t0\t0",
                 dir_.Path("backup\\replaced.dll") + "\t" + replaced + "\t0\t0\t0\t0"}));
  Section(run_.sections.files, Lines({dir_.Path("APP\\UNINSTALL.EXE"), upper, replaced, plain}));
  const std::string log = dir_.Path("files.log");
  ASSERT_TRUE(OpenRunLog(log.c_str()));
  // Has to come before the file pass, which would otherwise take the targets for ordinary files of
  // the installation and delete them.
  KeepBackupTargets(run_.sections.backups);
  ByteString inUse;
  RunFilePass(run_, inUse);
  CloseRunLog();

  EXPECT_EQ(ReadWholeFile(own), "own file");
  EXPECT_EQ(ReadWholeFile(restored), "original");
  EXPECT_EQ(ReadWholeFile(replaced), "another program's");
  EXPECT_FALSE(PathExists(plain));
  // A file that is kept on purpose is no failure: it is neither listed as not removed nor handed
  // on for deletion at restart.
  EXPECT_EQ(Bytes(FilesNotRemoved), "");
  EXPECT_EQ(Bytes(inUse), "");
  const std::string kept = "File kept, a backup's target that was there before the installation: ";
  // The log repeats the spelling of the Files line, here in capitals, and not that of the backup
  // line or of ownPath.
  EXPECT_EQ(ReadWholeFile(log),
            Lines({"File left to the uninstaller's move, it is the uninstaller itself: " +
                       dir_.Path("APP\\UNINSTALL.EXE"),
                   kept + upper, kept + replaced, "File removed: " + plain}));
}

TEST_F(Passes, DirectoryPassListsFoldersThatStay) {
  dir_.Write("app\\full\\kept.txt", "x");
  dir_.MakeDir("app\\empty");
  dir_.MakeDir("app\\read-only");
  // RemoveDirectoryA refuses a read-only folder, so the pass has to deal with the attribute before
  // it can remove this one.
  SetFileAttributesA(dir_.Path("app\\read-only").c_str(), FILE_ATTRIBUTE_READONLY);
  SetCurrentDirectoryA(dir_.Path("").c_str());
  dir_.MakeDir("victim");
  // The subfolders come before "app", since a folder can be removed only when it is empty.
  // "app\full" still holds a file and stays, and so "app" stays too; "app\gone" does not exist and
  // is not reported.
  Section(run_.sections.directories,
          Lines({dir_.Path("app\\empty"), dir_.Path("app\\read-only"), dir_.Path("app\\gone"),
                 dir_.Path("app\\full"), dir_.Path("app"), "victim"}));
  RunDirectoryPass(run_);
  EXPECT_TRUE(PathExists(dir_.Path("victim"))) << "a line that is no full path is left alone";
  EXPECT_FALSE(PathExists(dir_.Path("app\\empty")));
  EXPECT_FALSE(PathExists(dir_.Path("app\\read-only")));
  EXPECT_EQ(Bytes(DirectoriesNotRemoved), Lines({dir_.Path("app\\full"), dir_.Path("app")}));
}

TEST_F(Passes, UninstallerMovesIntoTheTemporaryDirectoryUnlessInTheWindowsDirectory) {
  const std::string own = dir_.Write("app\\uninstall.exe", "own file");
  run_.ownPath.Assign(own.c_str());
  // Rewrites ownPath to the new place, so that later steps, such as scheduling the own file, act
  // on the file where it now is.
  MoveOutOfTheWay(run_);
  const std::string moved = Bytes(run_.ownPath);
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  EXPECT_EQ(moved.substr(0, strlen(temp) + 3), std::string(temp) + "uni");
  EXPECT_FALSE(PathExists(own));
  EXPECT_EQ(ReadWholeFile(moved), "own file");
  // The current directory is the Windows directory, a folder that every system has.
  char current[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, current);
  char windowsDirectory[MAX_PATH];
  GetWindowsDirectoryA(windowsDirectory, MAX_PATH);
  EXPECT_STREQ(current, windowsDirectory);
  // The moved file is outside the scratch folder, so the test deletes it itself.
  DeleteFileA(moved.c_str());

  // In the Windows directory itself (in any letter case) it stays.
  WindowsDirectory() = dir_.Path("Windows");
  // Written under "windows" while the directory source says "Windows", so the two paths match only
  // when letter case is ignored.
  const std::string inWindows = dir_.Write("windows\\uninstall.exe", "own file");
  {
    const SwappedSeam windows(WindowsDirectorySource, ScratchWindows);
    run_.ownPath.Assign(inWindows.c_str());
    MoveOutOfTheWay(run_);
  }
  EXPECT_EQ(Bytes(run_.ownPath), inWindows);
  EXPECT_TRUE(PathExists(inWindows));
  GetCurrentDirectoryA(MAX_PATH, current);
  // The current directory has the spelling of the directory source, not that of the own path.
  EXPECT_EQ(std::string(current), dir_.Path("Windows"));
}

// Stands in for a system without the replacing move, on which another program takes the
// temporary name between the deletion of its reserving file and the move, a number of times.
struct NameTaker {
  // The number of names to take, and the path and bytes of each file put there, by which the test
  // later checks that none was overwritten.
  int limit = 0;
  std::vector<std::pair<std::string, std::string>> made;
};
// The move callback has a fixed signature, so it finds its state here. It has to point to a live
// NameTaker whenever the callback can run.
NameTaker* gTaker = nullptr;
// Has the signature of MoveFileExA. Any flag counts as a request for the replacing move and fails
// as not implemented, which sends the caller to the plain move without flags.
BOOL WINAPI MoveWhereNamesAreTaken(LPCSTR existing, LPCSTR newName, DWORD flags) {
  if (flags) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  // The files made so far count the names taken. With a limit of 1, the first plain move finds 0 <
  // 1, so a file is put in its way; the second finds 1 < 1 false and goes through.
  if (static_cast<int>(gTaker->made.size()) < gTaker->limit) {
    const std::string bytes = std::string("another program's file ") + newName;
    EXPECT_TRUE(WriteWholeFile(newName, bytes));
    gTaker->made.push_back({newName, bytes});
  }
  // MoveFileA does not replace an existing file, so it fails where a file was just put under the
  // new name, and the caller sees that failure.
  return MoveFileA(existing, newName);
}
// Fits the real MoveToTempName to the form of moveUninstaller, so its own retries run and just the
// system's move is replaced.
BOOL WINAPI MoveUnderTakenNames(const char* ownPath, const char* tempDirectory, char* newPath) {
  return MoveToTempName(ownPath, tempDirectory, newPath, MoveWhereNamesAreTaken);
}

// Without the replacing move, a name that another program takes first stays its own: the
// uninstaller moves under the next name, and after a few taken names it stays and says so.
TEST_F(Passes, UninstallerMoveOnASystemWithoutTheReplacingMove) {
  // 1000 is meant to be more names than the move tries, so in that case it never reaches a free
  // one.
  const struct {
    const char* what;
    int taken;
    bool moves;
  } cases[] = {
      {"no name taken", 0, true},
      {"one name taken", 1, true},
      {"every name taken", 1000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew in each round, as a successful move took the file away.
    const std::string own = dir_.Write("app\\uninstall.exe", "own file");
    run_.ownPath.Assign(own.c_str());
    NameTaker taker;
    taker.limit = c.taken;
    gTaker = &taker;
    {
      // The inner block puts the real move back before gTaker becomes null, so the callback can't
      // run without its state.
      SwappedChanges move;
      move.system.moveUninstaller = MoveUnderTakenNames;
      MoveOutOfTheWay(run_);
    }
    gTaker = nullptr;
    const std::string now = Bytes(run_.ownPath);
    EXPECT_EQ(now != own, c.moves) << now;
    // Whether it moved or stayed, ownPath has to name a file with the uninstaller's bytes.
    EXPECT_EQ(ReadWholeFile(now), "own file");
    EXPECT_EQ(PathExists(own), !c.moves);
    // The files put in the way have to be unchanged, and none may be the uninstaller's new place.
    // They are outside the scratch folder, so they are deleted here.
    for (const auto& file : taker.made) {
      EXPECT_EQ(ReadWholeFile(file.first), file.second);
      EXPECT_NE(file.first, now);
      DeleteFileA(file.first.c_str());
    }
    // A file that did not move is still in the scratch folder and goes with it.
    if (c.moves) DeleteFileA(now.c_str());
  }
}

TEST_F(Passes, SilentSharedFilePass) {
  const std::string three = dir_.Write("shared\\three.dll", "x");
  const std::string one = dir_.Write("shared\\one.dll", "x");
  const std::string uncounted = dir_.Write("shared\\uncounted.dll", "x");
  const std::string readOnly = dir_.Write("shared\\read-only.dll", "x");
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  // A real COM library, since a file marked as a server has to be unregistered before it may go.
  // It leaves a log beside itself when that happens.
  const std::string server = dir_.Write("shared\\server.dll", ReadWholeFile(ComLibraryPath()));
  // A file that is gone already, a COM server among them: nothing is left to keep a count for.
  const std::string missing = dir_.Path("shared\\missing.dll");
  const std::string missingServer = dir_.Path("shared\\missing.ocx");
  SetRegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, missing, 1);
  SetRegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, missingServer, 1);
  // The value is named by the file's path and holds its count. 3 becomes 2 and the file stays; 1
  // leaves no user, so file and value go. A count of 0 and a file without a value are treated like
  // that last user.
  ASSERT_TRUE(SetRegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, three, 3));
  SetRegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, one, 1);
  SetRegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, readOnly, 0);
  SetRegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, server, 1);
  // An empty line, and one that is no full path, name no value and no file.
  SetRegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, "", 1);
  SetRegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, "relative.dll", 1);

  // The suffix "|ctrl" marks a COM server and is taken in either letter case. It is not part of
  // the path or of the value's name.
  Section(run_.sections.shared, Lines({three, one, "", uncounted, "relative.dll", readOnly,
                                       server + "|ctrl", missing, missingServer + "|CTRL"}));
  RunSharedFilePass(run_);
  EXPECT_EQ(FilesNotRemoved.Length(), 0u);
  // The missing server cannot be unregistered, yet its value goes: the absence of the file is what
  // decides.
  for (const std::string& gone : {missing, missingServer}) {
    EXPECT_FALSE(RegistryValueExists(HKEY_LOCAL_MACHINE, kSharedDllsKey, gone)) << gone;
  }

  EXPECT_EQ(RegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, three), 2);
  EXPECT_TRUE(PathExists(three));
  for (const std::string& removed : {one, uncounted, readOnly, server}) {
    SCOPED_TRACE(removed);
    EXPECT_FALSE(PathExists(removed));
    EXPECT_FALSE(RegistryValueExists(HKEY_LOCAL_MACHINE, kSharedDllsKey, removed));
  }
  EXPECT_TRUE(PathExists(server + ".log")) << "the COM server was not unregistered first";
  EXPECT_EQ(RegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, ""), 1);
  EXPECT_EQ(RegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, "relative.dll"), 1);

  // The registry outlives the test, so the values that the pass rightly left are deleted here.
  for (const std::string& name : {three, std::string(), std::string("relative.dll")}) {
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, name);
  }
}

// Has the signature of RegOpenKeyExA and, like it, returns the error as its result instead of
// through the last error.
LONG WINAPI DenyCounts(HKEY, LPCSTR, DWORD, REGSAM, PHKEY) { return ERROR_ACCESS_DENIED; }

// A user who may not write the reference counts releases no shared file: each stays, also where
// Files lists it, and is named once with the files not removed.
TEST_F(Passes, SharedFilesStayWhenTheCountsCannotBeWritten) {
  const std::string shared = dir_.Write("shared\\counted.dll", "shared");
  const std::string plain = dir_.Write("app\\plain.dll", "x");
  // With a count of 1 the file would be deleted if the count could be lowered, so its survival
  // comes from the refusal.
  ASSERT_TRUE(SetRegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, shared, 1));
  Section(run_.sections.shared, Lines({shared, "relative.dll"}));
  Section(run_.sections.files, Lines({shared, plain}));
  const std::string log = dir_.Path("shared.log");
  ASSERT_TRUE(OpenRunLog(log.c_str()));
  {
    // The refusal covers the shared-file pass alone. That pass has to run before the file pass,
    // which then finds the file recorded as kept.
    const SwappedSeam open(SharedCountsOpen, DenyCounts);
    RunSharedFilePass(run_);
  }
  ByteString inUse;
  RunFilePass(run_, inUse);
  CloseRunLog();

  EXPECT_EQ(ReadWholeFile(shared), "shared");
  EXPECT_EQ(RegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, shared), 1);
  EXPECT_FALSE(PathExists(plain));
  // Both sections list the file, but it is added once, by the shared-file pass. The relative line
  // is not reported.
  EXPECT_EQ(Bytes(FilesNotRemoved), Lines({shared}));
  EXPECT_EQ(ReadWholeFile(log),
            Lines({"Shared files not released: the reference counts cannot be opened",
                   "Shared file kept, its count cannot be lowered: " + shared,
                   "File kept, the shared-file pass kept it: " + shared,
                   "File removed: " + plain}));
  DeleteRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, shared);
}

// A COM server's file goes only once its unregistration ran; otherwise the file and its count
// stay, and the file is listed with those not removed.
TEST_F(Passes, ComServersThatCouldNotBeUnregisteredStay) {
  const std::string server = dir_.Write("com\\server.dll", ReadWholeFile(ComLibraryPath()));
  const std::string text = dir_.Write("com\\text.dll", "not a library");
  // Makes visible whether the pass touches the attributes before it knows that the unregistration
  // ran.
  SetFileAttributesA(text.c_str(), FILE_ATTRIBUTE_READONLY);
  const std::string noDot = dir_.Write("com\\README", "x");
  // A count of 1 would release each file, so what stays does so because of its unregistration.
  for (const std::string& path : {server, text, noDot}) {
    ASSERT_TRUE(SetRegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, path, 1));
  }
  Section(run_.sections.shared, Lines({server + "|CTRL", text + "|CTRL", noDot + "|CTRL"}));
  const std::string log = dir_.Path("com.log");
  ASSERT_TRUE(OpenRunLog(log.c_str()));
  RunSharedFilePass(run_);
  CloseRunLog();
  EXPECT_EQ(ReadWholeFile(log),
            Lines({"Shared COM server unregistered: " + server, "Shared file removed: " + server,
                   "Shared COM server could not be unregistered, its file and count kept: " + text,
                   "Shared COM server could not be unregistered, its file and count kept: " +
                       noDot}));
  EXPECT_FALSE(PathExists(server));
  EXPECT_EQ(RegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, server), -1);
  for (const std::string& kept : {text, noDot}) {
    EXPECT_TRUE(PathExists(kept));
    EXPECT_EQ(RegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, kept), 1);
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, kept);
  }
  EXPECT_EQ(GetFileAttributesA(text.c_str()) & FILE_ATTRIBUTE_READONLY,
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))
      << "a file that stays keeps its attributes";
  // DeleteFileA refuses a read-only file, so the attribute goes before the scratch folder is
  // deleted.
  SetFileAttributesA(text.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(Bytes(FilesNotRemoved), Lines({text, noDot}));
}

// A question that cannot be shown (here: the instance holds no such dialog) counts as No, but
// is no answer that a later listing of the file takes.
TEST_F(Passes, SharedFileQuestionThatCannotBeShownCountsAsNo) {
  const std::string file = dir_.Write("shared\\asked.dll", "x");
  ASSERT_TRUE(SetRegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, file, 1));
  run_.silent = false;
  // The dialog is looked up in this module's resources. As kernel32 does not hold it, showing it
  // fails at once and no window waits for an answer.
  run_.instance = GetModuleHandleA("kernel32.dll");
  // The first listing lowers the count from 1 to 0; the second finds 0 and leaves it there, so the
  // count does not fall below zero.
  Section(run_.sections.shared, Lines({file, file}));
  const std::string log = dir_.Path("question.log");
  ASSERT_TRUE(OpenRunLog(log.c_str()));
  RunSharedFilePass(run_);
  CloseRunLog();
  EXPECT_TRUE(PathExists(file));
  // The value stays at 0 instead of being deleted, since the file stays as well.
  EXPECT_EQ(RegistryDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, file), 0);
  // The second listing asks again.
  EXPECT_EQ(ReadWholeFile(log),
            Lines({"Shared file kept as its question could not be shown, count now 0: " + file,
                   "Shared file kept as its question could not be shown, count now 0: " + file}));
  DeleteRegistryValue(HKEY_LOCAL_MACHINE, kSharedDllsKey, file);
}

TEST_F(Passes, BackupTargetTests) {
  // The version file carries 1.2.3.4; a file without a version resource counts as 0.0.0.0.
  const std::string versioned = dir_.Write("t\\versioned.dll", ReadWholeFile(ComLibraryPath()));
  const std::string plain = dir_.Write("t\\plain.txt", "x");
  // Reads the time from the folder's entry without opening the file. The path has to exist: the
  // result of the search is not checked, and found is filled only on success.
  const auto timeOf = [](const std::string& path) {
    WIN32_FIND_DATAA found;
    FindClose(FindFirstFileA(path.c_str(), &found));
    return found.ftLastWriteTime;
  };
  const std::string held = dir_.Write("t\\held.txt", "x");
  const FILETIME v = timeOf(versioned), p = timeOf(plain), h = timeOf(held);
  Program holder;
  ASSERT_TRUE(HoldOpen(holder, held, 20000));
  struct Case {
    const char* why;
    std::string target;
    uint32_t versionMS, versionLS;
    FILETIME time;
    BackupTarget state;
  };
  const Case cases[] = {
      {"missing target", dir_.Path("t\\missing.dll"), 5, 5, {1, 1}, TargetRestorable},
      {"missing folder", dir_.Path("gone\\missing.dll"), 5, 5, {1, 1}, TargetRestorable},
      {"same time and version", versioned, 0x00010002, 0x00030004, v, TargetRestorable},
      {"other time", versioned, 0x00010002, 0x00030004, {v.dwLowDateTime + 1, v.dwHighDateTime},
       TargetChanged},
      {"other version", versioned, 0x00010002, 0x00030005, v, TargetChanged},
      {"no version resource, recorded as 0", plain, 0, 0, p, TargetRestorable},
      {"no version resource, recorded as 1.0", plain, 0x00010000, 0, p, TargetChanged},
      {"held open without sharing", held, 0, 0, h, TargetUnreadable},
      {"a folder", dir_.Path("t"), 0, 0, {1, 1}, TargetUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The high half of the time is passed before the low half, the reverse of their order in
    // FILETIME.
    EXPECT_EQ(CheckBackupTarget(c.target.c_str(), c.versionMS, c.versionLS,
                                c.time.dwHighDateTime, c.time.dwLowDateTime),
              c.state);
  }
  holder.Kill();
}

TEST_F(Passes, SilentBackupPassDiscardsEveryCopy) {
  const std::string copy = dir_.Write("backup\\a.dll", "original");
  const std::string target = dir_.Path("t\\a.dll");  // missing: would be restored if asked
  const std::string noTabs = dir_.Write("backup\\b.dll", "original");
  SetCurrentDirectoryA(dir_.Path("").c_str());
  const std::string victim = dir_.Write("victim.dll", "x");
  // An ordinary line, a line that is a copy's path and nothing else, and a line whose copy is a
  // relative path that would lead to victim.dll.
  Section(run_.sections.backups, Lines({copy + "\t" + target + "\t0\t0\t0\t0", noTabs,
                                        "victim.dll\t" + target + "\t0\t0\t0\t0"}));
  RunBackupPass(run_);
  EXPECT_TRUE(PathExists(victim)) << "a backup path that is no full path is left alone";
  EXPECT_FALSE(PathExists(copy));
  EXPECT_FALSE(PathExists(noTabs)) << "field 1 is the whole line when it has no TAB";
  // A silent run does not put the copy back, although the target is missing and could be restored.
  EXPECT_FALSE(PathExists(target));
}

TEST_F(Passes, LogTellsWhichBackupCopiesStay) {
  const std::string copy = dir_.Write("backup\\gone.dll", "original");
  const std::string kept = dir_.Write("backup\\kept.dll", "original");
  SetFileAttributesA(kept.c_str(), FILE_ATTRIBUTE_READONLY);  // DeleteFileA refuses it
  const std::string target = dir_.Path("t\\a.dll");
  Section(run_.sections.backups,
          Lines({copy + "\t" + target + "\t0\t0\t0\t0", kept + "\t" + target + "\t0\t0\t0\t0"}));
  const std::string log = dir_.Path("backups.log");
  ASSERT_TRUE(OpenRunLog(log.c_str()));
  RunBackupPass(run_);
  CloseRunLog();
  EXPECT_TRUE(PathExists(kept));
  // The target is named first and the copy in parentheses, so two copies of one target can be told
  // apart.
  EXPECT_EQ(ReadWholeFile(log), Lines({"Backup discarded: " + target + " (copy " + copy + ")",
                                       "Backup copy could not be deleted: " + target + " (copy " +
                                           kept + ")"}));
  SetFileAttributesA(kept.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Changes of which the first posts the window a message and then takes longer than a user may
// wait: by each later change the message must have been handled.
BOOL WINAPI SlowChange(const char*) {
  SlowChangeStep();
  return TRUE;
}

TEST_F(Passes, WindowAnswersWhileAPassRuns) {
  CountingWindow window(MainWindow);
  ASSERT_NE(MainWindow, nullptr);
  // Placed over the fixture's own replacements and destroyed before them, so they are put back in
  // reverse order.
  SwappedChanges slow;
  slow.system.deleteFile = SlowChange;
  slow.system.removeDirectory = SlowChange;
  const std::string a = dir_.Path("a"), b = dir_.Path("b"), c = dir_.Path("c");
  const struct {
    const char* pass;
    // A pointer to a member lets one loop fill and empty whichever section the case names.
    ByteString UninstallSections::*section;
    std::string lines;
  } cases[] = {
      {"files", &UninstallSections::files, Lines({a, b, c})},
      {"folders", &UninstallSections::directories, Lines({a, b, c})},
      {"backups", &UninstallSections::backups,
       Lines({a + "\t" + c + "\t0\t0\t0\t0", b + "\t" + c + "\t0\t0\t0\t0",
              c + "\t" + a + "\t0\t0\t0\t0"})},
  };
  for (const auto& test : cases) {
    window.Restart();
    Section(run_.sections.*test.section, test.lines);
    ByteString inUse;
    if (test.section == &UninstallSections::files) RunFilePass(run_, inUse);
    if (test.section == &UninstallSections::directories) RunDirectoryPass(run_);
    if (test.section == &UninstallSections::backups) RunBackupPass(run_);
    Section(run_.sections.*test.section, "");
    // At the first change no message was handled yet, and that change posts one. By the second it
    // has to be handled, giving 1, and the third still sees 1 as no other was posted. A pass that
    // did not handle messages between its changes would give 0 throughout.
    EXPECT_EQ(window.HandledAtChanges(), (std::vector<int>{0, 1, 1})) << test.pass;
  }
}

TEST_F(Passes, WholeSequenceSchedulesTheOwnFileAndTheFilesInUse) {
  const std::string own = dir_.Write("app\\uninstall.exe", "own file");
  const std::string held = dir_.Write("app\\held.txt", "x");
  Program holder;
  ASSERT_TRUE(HoldOpen(holder, held, 20000));
  Section(run_.sections.files, Lines({held}));
  Section(run_.sections.directories, Lines({dir_.Path("app")}));
  for (const bool noRemoveSelf : {false, true}) {
    SCOPED_TRACE(noRemoveSelf ? "/NOREMOVE" : "removing itself");
    // The round before moved the file out of the folder, so it is written again.
    if (!PathExists(own)) dir_.Write("app\\uninstall.exe", "own file");
    run_.ownPath.Assign(own.c_str());
    run_.noRemoveSelf = noRemoveSelf;
    Scheduled().clear();
    RestartNeeded = false;
    ASSERT_TRUE(RunRemovalPasses(run_));
    // The own file is scheduled first, under its new path, which is known only after the run. With
    // noRemoveSelf it is still moved but not scheduled, so the held file is left alone in the
    // list.
    std::vector<std::string> expected{held};
    if (!noRemoveSelf) expected.insert(expected.begin(), Bytes(run_.ownPath));
    EXPECT_EQ(Scheduled(), expected);
    EXPECT_NE(Bytes(run_.ownPath), own) << "moved out of the application's folder";
    EXPECT_TRUE(RestartNeeded);
    // The recorded moves delete nothing, so the test removes the moved file itself.
    DeleteFileA(run_.ownPath.CStr());
  }
  holder.Kill();
  // The held file keeps the folder from being empty in both rounds, and the list is not emptied
  // between them, so the folder is there twice.
  EXPECT_EQ(Bytes(DirectoriesNotRemoved), Lines({dir_.Path("app"), dir_.Path("app")}));

  // Nothing in use: the own file alone asks for no restart.
  dir_.Write("app\\uninstall.exe", "own file");
  run_.ownPath.Assign(own.c_str());
  run_.noRemoveSelf = false;
  run_.sections.files.Assign("");
  ASSERT_TRUE(RunRemovalPasses(run_));
  // The loop above left RestartNeeded true, so false here also shows that a run sets the flag anew
  // and does not merely raise it.
  EXPECT_FALSE(RestartNeeded);
  DeleteFileA(run_.ownPath.CStr());
}

// On the NT family a refused delayed move schedules nothing: the file in use stays listed as
// not removed, and no restart is offered for it.
TEST_F(Passes, NothingScheduledAsksForNoRestart) {
  const std::string held = dir_.Write("app\\held.txt", "x");
  Program holder;
  ASSERT_TRUE(HoldOpen(holder, held, 20000));
  WindowsDirectory() = dir_.Path("windows");
  dir_.MakeDir("windows");
  // If a wininit.ini were written after the refusal, it would land in the scratch folder, where
  // the test looks for it, and not in the real Windows directory.
  const SwappedSeam windows(WindowsDirectorySource, ScratchWindows);
  changes_.system.scheduleAtRestart = RefuseMove;
  const std::string own = dir_.Write("app\\uninstall.exe", "own file");
  run_.ownPath.Assign(own.c_str());
  Section(run_.sections.files, Lines({held}));
  ASSERT_TRUE(RunRemovalPasses(run_));
  holder.Kill();
  EXPECT_FALSE(RestartNeeded);
  EXPECT_EQ(Bytes(FilesNotRemoved), Lines({held}));
  // The refusal of the own file does not stop the sequence: the file in use is still tried after
  // it.
  EXPECT_EQ(Scheduled(), (std::vector<std::string>{Bytes(run_.ownPath), held}))
      << "both were tried";
  EXPECT_FALSE(PathExists(dir_.Path("windows\\wininit.ini")));
  DeleteFileA(run_.ownPath.CStr());
}

}  // namespace
