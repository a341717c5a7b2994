// The registry check and the registry pass as the removal sequence runs them, on Wine's real
// roots, with a stand-in for a registry that refuses access where a test needs one.
#include "engine/registry_removal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/changes.h"
#include "engine/message_loop.h"
#include "engine/run_texts.h"
#include "engine/preview_changes.h"
#include "engine/run_log.h"
#include "engine/registry_walk.h"
#include "engine/removal_state.h"
#include "info/message_table.h"
#include "support/registry_state.h"
#include "support/counting_window.h"
#include "support/robot.h"
#include "support/scratch_dir.h"
#include "support/scratch_window.h"
#include "support/swapped_changes.h"

using namespace std::string_literals;

namespace {

const char kNoRights[] = "You may not remove this application.";
// Marks the copy of this program that the last test starts; the same test body looks for it to
// know which of its two parts to run.
const char kChildVariable[] = "VELMAR_REGISTRY_WIN98_CHILD";

std::string BE32(uint32_t value) {
  // The high byte comes first: 1033 is 0x409 and becomes the bytes 00 00 04 09.
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

void LoadMessages() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  const std::string text = kNoRights;
  // Language 1033 and a count of one, then the message: id 2, the length of its text and the text.
  // This is the message that a refused check shows.
  const std::string block = BE32(1033) + BE32(1) + BE32(2) + BE32(static_cast<uint32_t>(text.size())) + text;
  ByteString languageBlock;
  languageBlock.AssignBytes(block.data(), static_cast<uint32_t>(block.size()));
  LoadMessageTable(languageBlock);
}

// HKCU\Software\VelmarPasses<pid>\App with a value V, and a Registry section that records the
// value for deletion and the key with flags 1, under HKEY_CURRENT_USER.
class RecordedKey {
public:
  // key_ is built from parent_, so parent_ has to stay declared before it: members are initialised
  // in the order of their declaration.
  RecordedKey() : key_(parent_.Path("App")) {
    SetRegistryString(HKEY_CURRENT_USER, key_, "V", "x");
  }
  const std::string& Key() const { return key_; }
  bool Untouched() const { return RegistryValueExists(HKEY_CURRENT_USER, key_, "V"); }
  bool Gone() const { return !RegistryKeyExists(HKEY_CURRENT_USER, key_); }
  std::string Section() const {
    // Eight zero bytes are a root with nothing recorded: no values and no keys.
    const std::string empty(8, '\0');
    // Four root records in a row, the second for HKEY_CURRENT_USER. It has 0 values and 1 key; the
    // key has flags 1, its name up to a NUL, 1 value named V with the mark 1 for deletion, and 0
    // subkeys. The s suffix keeps the NUL in "V\0", which a plain literal would lose when
    // appended.
    return empty + BE32(0) + BE32(1) + BE32(1) + key_ + '\0' + BE32(1) + "V\0"s + BE32(1) + BE32(0) +
           empty + empty;
  }

private:
  ScratchKey parent_{HKEY_CURRENT_USER,
                     "Software\\VelmarPasses" + std::to_string(GetCurrentProcessId())};
  std::string key_;
};

LONG WINAPI RefuseEveryOpen(HKEY, const PointerList*, const char*, REGSAM, HKEY* result) {
  *result = nullptr;
  return ERROR_ACCESS_DENIED;
}

struct SeenBox {
  bool shown = false;
  std::string text;
  HWND owner = nullptr;
  std::vector<int> buttons;
  bool icon = false;
};

// Watches for a box with the caption while the call under test runs, notes what it shows and
// presses OK.
SeenBox RunWatchingForBox(const std::function<void()>& call) {
  SeenBox seen;
  // Written by the calling thread and read by the watcher, hence atomic.
  std::atomic<bool> done{false};
  // A copy: the call under test takes the caption's NUL-terminated view meanwhile.
  const std::string caption = Caption.CStr();
  // A message box blocks the thread that shows it, so a second thread has to find it and press the
  // button. It answers one box and returns; a second box in the same call would stay open and the
  // call would not come back.
  std::thread watcher([&] {
    while (!done) {
      // #32770 is the window class of dialog boxes. The caption contains the process id, so the
      // box of another test process is not taken for this one.
      HWND box = FindWindowA("#32770", caption.c_str());
      if (box && IsWindowVisible(box)) {
        seen.shown = true;
        seen.text = MessageBoxText(box);
        seen.owner = GetWindow(box, GW_OWNER);
        seen.buttons = ButtonIds(box);
        seen.icon = ShowsIcon(box);
        PressButton(box, IDOK);
        return;
      }
      Sleep(10);
    }
  });
  call();
  done = true;
  // The watcher writes to seen, so seen may be returned only after the thread has ended. Without a
  // box the loop ends at its next look at done, after a sleep of about 10 ms.
  watcher.join();
  return seen;
}

class RegistryPasses : public testing::Test {
protected:
  void SetUp() override {
    LoadMessages();
    Caption.Assign(("Registry Passes " + std::to_string(GetCurrentProcessId())).c_str());
    run_.instance = GetModuleHandleA(nullptr);
    run_.noRemoveSelf = false;
    run_.window = window_.Handle();
    run_.silent = false;
    KeysNotRemoved.Assign(nullptr);
  }
  void TearDown() override { KeysNotRemoved.Assign(nullptr); }
  void UseSection(const std::string& bytes) {
    run_.sections.registry.AssignBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  }

  ScratchWindow window_{"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 100};
  RunState run_;
  // A test may replace the system's calls: they are put back as they were before the test.
  SwappedChanges changes_;
};

TEST_F(RegistryPasses, RefusedAccessShowsMessageTwoOwnedByTheWindowAndChangesNothing) {
  RecordedKey key;
  UseSection(key.Section());
  changes_.system.openKey = RefuseEveryOpen;
  bool result = true;
  const SeenBox box = RunWatchingForBox([&] { result = RunRegistryCheck(run_); });
  EXPECT_FALSE(result);
  ASSERT_TRUE(box.shown);
  EXPECT_EQ(box.text, kNoRights);
  EXPECT_EQ(box.owner, window_.Handle());
  EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
  EXPECT_FALSE(box.icon);
  EXPECT_TRUE(key.Untouched());

  run_.silent = true;
  run_.window = nullptr;
  const SeenBox silent = RunWatchingForBox([&] { result = RunRegistryCheck(run_); });
  EXPECT_FALSE(result);
  EXPECT_FALSE(silent.shown);
  EXPECT_TRUE(key.Untouched());
}

TEST_F(RegistryPasses, DamagedSectionEndsTheRunBeforeAnythingIsRemoved) {
  RecordedKey key;
  // The key's record is whole; the last root's record is cut off.
  const std::string section = key.Section();
  UseSection(section.substr(0, section.size() - 1));
  bool result = true;
  const SeenBox box = RunWatchingForBox([&] { result = RunRegistryCheck(run_); });
  EXPECT_FALSE(result);
  ASSERT_TRUE(box.shown);
  EXPECT_EQ(box.text, "Uninstallation information corrupt. Aborting.");
  EXPECT_EQ(box.owner, window_.Handle());
  EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
  EXPECT_TRUE(box.icon);

  run_.silent = true;
  const SeenBox silent = RunWatchingForBox([&] { result = RunRegistryCheck(run_); });
  EXPECT_FALSE(result);
  EXPECT_FALSE(silent.shown);
  // Even alone the pass leaves a damaged section alone.
  RunRegistryPass(run_);
  EXPECT_TRUE(key.Untouched());
}

TEST_F(RegistryPasses, GrantedCheckThenRemoval) {
  RecordedKey key;
  UseSection(key.Section());
  bool result = false;
  const SeenBox box = RunWatchingForBox([&] { result = RunRegistryCheck(run_); });
  EXPECT_TRUE(result);
  EXPECT_FALSE(box.shown);
  // The check alone must leave the value in place; only the pass after it removes the value and
  // the key.
  EXPECT_TRUE(key.Untouched());
  RunRegistryPass(run_);
  EXPECT_TRUE(key.Gone());
  EXPECT_EQ(KeysNotRemoved.Length(), 0u);
}

LONG WINAPI RefuseFirstApp(HKEY key, const PointerList*, const char* name, REGSAM access,
                           HKEY* result) {
  if (lstrcmpiA(name, "First") == 0) {
    *result = nullptr;
    return ERROR_ACCESS_DENIED;
  }
  return RegOpenKeyExA(key, name, 0, access, result);
}

// Rights that change between the check and the removal: the refused key is listed, its
// siblings and the roots after it are still removed.
TEST_F(RegistryPasses, KeyRefusedAfterTheCheckIsListedAndTheRemovalGoesOn) {
  const std::string parent = "Software\\VelmarRefused" + std::to_string(GetCurrentProcessId());
  const ScratchKey user(HKEY_CURRENT_USER, parent), machine(HKEY_LOCAL_MACHINE, parent);
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    for (const char* name : {"First", "Second"}) {
      ASSERT_TRUE(SetRegistryString(root, parent + "\\" + name, "V", "x"));
    }
  }
  const std::string empty(8, '\0');
  const auto appKeys = [&] {
    std::string record = BE32(0) + BE32(1) + BE32(0) + parent + '\0' + BE32(0) + BE32(2);
    for (const char* name : {"First", "Second"}) {
      record += BE32(1) + name + '\0' + BE32(1) + "V\0"s + BE32(1) + BE32(0);
    }
    return record;
  };
  UseSection(empty + appKeys() + appKeys() + empty);
  run_.silent = true;
  ASSERT_TRUE(RunRegistryCheck(run_));
  changes_.system.openKey = RefuseFirstApp;
  RunRegistryPass(run_);
  changes_.system.openKey = changes_.Saved().openKey;
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    EXPECT_TRUE(RegistryValueExists(root, parent + "\\First", "V"));
    EXPECT_FALSE(RegistryKeyExists(root, parent + "\\Second"));
  }
  EXPECT_EQ(std::string(KeysNotRemoved.CStr()),
            "HKEY_CURRENT_USER\\" + parent + "\\First\r\nHKEY_LOCAL_MACHINE\\" + parent +
                "\\First\r\n");
}

// Values whose first deletion posts the window a message and then takes longer than a user may
// wait: by each later deletion the message must have been handled.
LONG WINAPI SlowDeletion(HKEY key, const PointerList*, const char* name) {
  SlowChangeStep();
  return RegDeleteValueA(key, name);
}

TEST_F(RegistryPasses, WindowAnswersWhileTheRemovalRuns) {
  const std::string parent = "Software\\VelmarAnswering" + std::to_string(GetCurrentProcessId());
  const ScratchKey user(HKEY_CURRENT_USER, parent);
  std::string record = BE32(0) + BE32(1) + BE32(0) + parent + '\0' + BE32(0) + BE32(3);
  for (const char* name : {"First", "Second", "Third"}) {
    ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, parent + "\\" + name, "V", "x"));
    record += BE32(1) + name + '\0' + BE32(1) + "V\0"s + BE32(1) + BE32(0);
  }
  const std::string empty(8, '\0');
  UseSection(empty + record + empty + empty);
  {
    const CountingWindow window(MainWindow);
    SwappedChanges slow;
    slow.system.deleteValue = SlowDeletion;
    RunRegistryPass(run_);
    EXPECT_EQ(window.HandledAtChanges(), (std::vector<int>{0, 1, 1}));
  }
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, parent + "\\Third"));
}

// A preview meets the same refusal as the removal after it, and says what that removal does:
// the refused key and the keys below it stay and are listed, the others go.
TEST_F(RegistryPasses, PreviewOfARefusedKeyAgreesWithTheRemoval) {
  const std::string parent = "Software\\VelmarPreviewRefused" + std::to_string(GetCurrentProcessId());
  const ScratchKey user(HKEY_CURRENT_USER, parent);
  for (const char* name : {"First", "Second", "First\\Below", "Second\\Below"}) {
    ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, parent + "\\" + name, "V", "x"));
  }
  const std::string empty(8, '\0');
  std::string record = BE32(0) + BE32(1) + BE32(1) + parent + '\0' + BE32(0) + BE32(2);
  for (const char* name : {"First", "Second"}) {
    record += BE32(5) + name + '\0' + BE32(1) + "V\0"s + BE32(1) + BE32(0);
  }
  UseSection(empty + record + empty + empty);
  run_.silent = true;
  ScratchDir dir("registry-preview");
  changes_.system.openKey = RefuseFirstApp;
  const auto pass = [&](bool preview) {
    KeysNotRemoved.Assign(nullptr);
    SwappedChanges changes(preview ? &PreviewChanges : &SystemChanges);
    SetPreviewWording(preview);
    OpenRunLog(dir.Path(preview ? "preview.log" : "run.log").c_str());
    RunRegistryPass(run_);
    CloseRunLog();
    SetPreviewWording(false);
    ForgetPreviewRecords();
    return std::string(KeysNotRemoved.CStr());
  };
  const std::string previewed = pass(true);
  EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, parent + "\\Second\\Below", "V"));
  const std::string removed = pass(false);
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, parent + "\\Second"));
  EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, parent + "\\First\\Below", "V"));
  const std::string first = "HKEY_CURRENT_USER\\" + parent + "\\First";
  EXPECT_EQ(removed, first + "\r\nHKEY_CURRENT_USER\\" + parent + "\r\n");
  EXPECT_EQ(previewed, removed);
  const std::string key = "HKEY_CURRENT_USER\\" + parent;
  EXPECT_EQ(dir.Read("preview.log"),
            "Registry key could not be opened, access denied: " + first + "\r\n"
            "Registry value would be removed: " + key + "\\Second\\V\r\n"
            "Registry key would be removed: " + key + "\\Second\r\n"
            "Registry key would stay: " + key + " (a subkey is left: First)\r\n");
  EXPECT_EQ(dir.Read("run.log"),
            "Registry key could not be opened, access denied: " + first + "\r\n"
            "Registry value removed: " + key + "\\Second\\V\r\n"
            "Registry key removed: " + key + "\\Second\r\n"
            "Registry key not removed: " + key + "\r\n");
}

TEST_F(RegistryPasses, EmptySectionNeedsNoCheck) {
  UseSection("");
  changes_.system.openKey = RefuseEveryOpen;
  EXPECT_TRUE(RunRegistryCheck(run_));
  RunRegistryPass(run_);
  EXPECT_EQ(KeysNotRemoved.Length(), 0u);
}

// Wine reports Windows 98 to a program named in AppDefaults with that version; the version is
// read when a process starts, so this test runs a copy of its own program under such a name.
TEST_F(RegistryPasses, OnWindows98TheCheckDoesNotRunAndTheRemovalDoes) {
  char* child = getenv(kChildVariable);
  if (child) {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(GetVersionExA(&version));
    ASSERT_EQ(version.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
    {  // ExitProcess runs no destructors: the key goes before it
      RecordedKey key;
      UseSection(key.Section());
      run_.silent = true;
      changes_.system.openKey = RefuseEveryOpen;
      EXPECT_TRUE(RunRegistryCheck(run_));
      changes_.system.openKey = changes_.Saved().openKey;
      RunRegistryPass(run_);
      EXPECT_TRUE(key.Gone());
    }
    if (!HasFailure()) ExitProcess(42);
    return;
  }
  const std::string name = "velmar_registry_win98.exe";
  const ScratchKey appDefaults(HKEY_CURRENT_USER, WineAppDefaultsKey(name));
  ScratchDir dir("registry-win98");
  char own[MAX_PATH] = {0};
  GetModuleFileNameA(nullptr, own, MAX_PATH);
  ASSERT_TRUE(CopyFileA(own, dir.Path(name).c_str(), FALSE));
  ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, appDefaults.Path(), "Version", "win98"));
  SetEnvironmentVariableA(kChildVariable, "1");
  Program program;
  const bool started = program.Start("\"" + dir.Path(name) + "\" --gtest_filter=" +
                                     testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() +
                                     "." + testing::UnitTest::GetInstance()->current_test_info()->name());
  SetEnvironmentVariableA(kChildVariable, nullptr);
  DWORD exitCode = 0;
  ASSERT_TRUE(started && program.Wait(60000, exitCode));
  EXPECT_EQ(exitCode, 42u) << "the run as Windows 98 failed";
}

}  // namespace
