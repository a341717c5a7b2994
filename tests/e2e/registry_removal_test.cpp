// Registry removal from outside: real uninstaller copies run in the test prefix, recorded keys
// under all four roots, checked in Wine's registry afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/windows_version.h"
#include "support/host_paths.h"
#include "support/registry_state.h"
#include "support/robot.h"
#include "support/scratch_dir.h"
#include "support/uninstaller_copies.h"
#include "support/waiting.h"
#include "block/block_writer.h"
#include "block/stored_block.h"

using namespace std::string_literals;

namespace {

const std::string kTag = "VelmarE2E" + std::to_string(GetCurrentProcessId());

// The keys and values the runs start from; every one of them is removed again afterwards.
struct Place {
  HKEY root;
  std::string key;
};
const Place kClassKey{HKEY_CLASSES_ROOT, kTag + ".doc"};
const Place kUserKey{HKEY_CURRENT_USER, "Software\\" + kTag};
const Place kMachineKey{HKEY_LOCAL_MACHINE, "Software\\" + kTag};
const Place kUsersKey{HKEY_USERS, ".DEFAULT\\Software\\" + kTag};
const std::string kRootValue = kTag + "Value";
const std::string kKeptRootValue = kTag + "Kept";

void RemoveEverything() {
  for (const Place& place : {kClassKey, kUserKey, kMachineKey, kUsersKey}) {
    DeleteRegistryTree(place.root, place.key);
  }
  HKEY user = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, nullptr, 0, KEY_ALL_ACCESS, &user) == ERROR_SUCCESS) {
    RegDeleteValueA(user, kRootValue.c_str());
    RegDeleteValueA(user, kKeptRootValue.c_str());
    RegCloseKey(user);
  }
}

void MakeStartingState() {
  RemoveEverything();
  CreateRegistryKey(kClassKey.root, kClassKey.key + "\\shell\\open\\command");
  SetRegistryString(kClassKey.root, kClassKey.key + "\\shell\\open\\command", "", "x.exe %1");
  SetRegistryString(HKEY_CURRENT_USER, "", kRootValue, "x");
  SetRegistryString(HKEY_CURRENT_USER, "", kKeptRootValue, "x");
  SetRegistryString(kUserKey.root, kUserKey.key, "Recorded", "x");
  SetRegistryString(kUserKey.root, kUserKey.key, "Unrecorded", "x");
  SetRegistryString(kMachineKey.root, kMachineKey.key, "Unrecorded", "x");
  CreateRegistryKey(kUsersKey.root, kUsersKey.key);
}

// What the installation recorded: HKCR with flags 5 over an unrecorded tree; HKCU a value under
// the root itself, one left by its action, and a key with flags 1 holding values, below a key
// with flags 0 and above a recorded key that no longer exists; HKLM flags 3 over an unrecorded
// value; HKU flags 1 on an empty key.
Installation RecordedInstallation(const std::string& name) {
  Installation installation = TestInstallation(name);
  installation.registry[ClassesRoot].subkeys = {{5, kClassKey.key, {}}};
  RegistryKey& user = installation.registry[CurrentUser];
  user.values = {{kRootValue, 1}, {kKeptRootValue, 0}};
  RegistryKey own{{{"Recorded", 1}}, {{1, "Gone", {{{"V", 1}}, {{1, "Deeper", {}}}}}}};
  user.subkeys = {{0, "Software", {{}, {{1, kTag, own}}}}};
  installation.registry[LocalMachine].subkeys = {{3, kMachineKey.key, {}}};
  installation.registry[Users].subkeys = {{1, kUsersKey.key, {}}};
  return installation;
}

void ExpectRecordedKeysRemoved() {
  EXPECT_FALSE(RegistryKeyExists(kClassKey.root, kClassKey.key));
  EXPECT_FALSE(RegistryValueExists(HKEY_CURRENT_USER, "", kRootValue));
  EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, "", kKeptRootValue));
  EXPECT_FALSE(RegistryKeyExists(kUserKey.root, kUserKey.key));
  EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, "Software"));
  EXPECT_TRUE(RegistryValueExists(kMachineKey.root, kMachineKey.key, "Unrecorded"));
  EXPECT_FALSE(RegistryKeyExists(kUsersKey.root, kUsersKey.key));
}

// The run log names every recorded value and key with what became of it.
void ExpectLogged(const std::string& log, const std::string& checkVerdict) {
  const std::string lines[] = {
      "Registry check: " + checkVerdict,
      "Registry key removed: HKEY_CLASSES_ROOT\\" + kClassKey.key,
      "Registry value removed: HKEY_CURRENT_USER\\" + kRootValue,
      "Registry value kept by its action: HKEY_CURRENT_USER\\" + kKeptRootValue,
      "Registry value removed: HKEY_CURRENT_USER\\Software\\" + kTag + "\\Recorded",
      "Registry key missing: HKEY_CURRENT_USER\\Software\\" + kTag + "\\Gone",
      "Registry key removed: HKEY_CURRENT_USER\\Software\\" + kTag,
      "Registry key kept by its flags: HKEY_CURRENT_USER\\Software",
      "Registry key not removed: HKEY_LOCAL_MACHINE\\Software\\" + kTag,
      "Registry key removed: HKEY_USERS\\.DEFAULT\\Software\\" + kTag,
      "0 folders not removed, 1 keys not removed;",
  };
  for (const std::string& line : lines) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\nin the log:\n" << log;
  }
}

void ExpectNothingRemoved() {
  EXPECT_TRUE(RegistryValueExists(kClassKey.root, kClassKey.key + "\\shell\\open\\command", ""));
  EXPECT_TRUE(RegistryValueExists(HKEY_CURRENT_USER, "", kRootValue));
  EXPECT_TRUE(RegistryValueExists(kUserKey.root, kUserKey.key, "Recorded"));
  EXPECT_TRUE(RegistryKeyExists(kUsersKey.root, kUsersKey.key));
}

std::string BE32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

class RegistryRemoval : public testing::Test {
protected:
  void SetUp() override { MakeStartingState(); }
  void TearDown() override { RemoveEverything(); }

  std::string Pack(const Installation& installation, const std::string& name) {
    return PackUninstaller(dir_, VersionedName(name), installation);
  }

  // The installation's block with its Registry section replaced by the given bytes.
  std::string PackWithSection(const Installation& installation, const std::string& section,
                              const std::string& name) {
    Installation empty = installation;
    for (RegistryKey& root : empty.registry) root = RegistryKey{};
    std::string plain = BuildPlainBlock(empty);
    plain.replace(plain.size() - 32, 32, section);
    const std::string stored = WrapLayer(WrapLayer(plain, 59, 167), 113, 29);
    return dir_.Write(VersionedName(name),
                      AppendStoredBlock(ReadWholeFile(UninstallerPath()), stored));
  }

  ScratchDir dir_{"registry-removal"};
};

// Only the NT family has registry access control: the check runs there alone, and the removal
// runs on every system.
TEST_F(RegistryRemoval, KeysUnderEveryRootGoByTheirFlags) {
  const std::string copy = Pack(RecordedInstallation("Registry App"), "uninstall.exe");
  DWORD exitCode = 99;
  ASSERT_TRUE(RunToEnd(Quoted(copy) + " /SILENT /LOG=" + dir_.Path("run.log"), exitCode));
  EXPECT_EQ(exitCode, 1u);
  ExpectRecordedKeysRemoved();
  ExpectLogged(ReadWholeFile(dir_.Path("run.log")),
               SeesNtFamily() ? "passed" : "not needed on this system");
}

TEST_F(RegistryRemoval, FourEmptyRootRecordsTouchNothing) {
  const std::string copy =
      PackWithSection(TestInstallation("Empty Registry App"), std::string(32, '\0'), "empty.exe");
  DWORD exitCode = 99;
  ASSERT_TRUE(RunToEnd(Quoted(copy) + " /SILENT", exitCode));
  EXPECT_EQ(exitCode, 1u);
  ExpectNothingRemoved();
}

// Each section records the HKCU key whole, with flags 1 and its value for deletion; the damage
// comes after it. Nothing is removed, because nothing after the damage can be read in step.
TEST_F(RegistryRemoval, DamagedSectionsEndTheRunBeforeAnythingIsRemoved) {
  const std::string empty(8, '\0');
  const std::string user = BE32(0) + BE32(1) + BE32(1) + kUserKey.key + '\0' + BE32(1) +
                           "Recorded\0"s + BE32(1) + BE32(0);
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += BE32(0) + BE32(1) + BE32(1) + "k\0"s;
  const struct {
    const char* why;
    std::string section;
  } cases[] = {
      {"cut inside the last root's record", empty + user + empty + std::string(7, '\0')},
      {"a value count past the end", empty + user + empty + BE32(3) + "V\0"s + BE32(1) + BE32(0)},
      {"a name without NUL", empty + user + empty + BE32(0) + BE32(1) + BE32(1) + "Tail"},
      {"keys nested 100000 levels deep", empty + user + empty + deep + empty},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string copy = PackWithSection(TestInstallation("Damaged App"), c.section,
                                             "damaged" + std::to_string(++number) + ".exe");
    DWORD exitCode = 99;
    const std::string log = dir_.Path("damaged" + std::to_string(number) + ".log");
    ASSERT_TRUE(RunToEnd(Quoted(copy) + " /SILENT /LOG=" + log, exitCode));
    EXPECT_EQ(exitCode, 0u);
    ExpectNothingRemoved();
    EXPECT_NE(ReadWholeFile(log).find("Registry check: the Registry section is damaged; the "
                                      "uninstallation ends\r\nEnd: exit code 0\r\n"),
              std::string::npos)
        << ReadWholeFile(log);
  }

  // Interactive: the same error as for any damaged information, after the confirmation.
  Program program;
  ASSERT_TRUE(program.Start(Quoted(PackWithSection(TestInstallation("Damaged Box App"),
                                                   cases[0].section, "damaged-box.exe"))));
  HWND confirmation = WaitForMessageBox(program);
  ASSERT_NE(confirmation, nullptr);
  PressButton(confirmation, IDYES);
  HWND box = nullptr;
  WaitUntil(
      [&] {
        for (HWND window : TopWindows(program.Id())) {
          if (ClassName(window) == "#32770" && window != confirmation) box = window;
        }
        return box != nullptr;
      },
      10000);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), "Uninstallation information corrupt. Aborting.");
  EXPECT_EQ(ButtonIds(box), std::vector<int>{IDOK});
  EXPECT_TRUE(ShowsIcon(box));
  PressButton(box, IDOK);
  DWORD exitCode = 99;
  ASSERT_TRUE(program.Wait(kRunTimeout, exitCode));
  EXPECT_EQ(exitCode, 0u);
  ExpectNothingRemoved();
}

}  // namespace
