// Entry of the end-to-end test programs, and the system their uninstaller copies see
// (windows_version.h). Wine reads the per-program setting when a program starts, by its file
// name alone: names that carry the setting and this program's id belong to this run only, and
// their settings are removed again at the end.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdlib.h>

#include <set>
#include <string>

#include "e2e/windows_version.h"
#include "support/host_paths.h"
#include "support/registry_state.h"
#include "support/scratch_dir.h"
#include "support/uninstaller_copies.h"

namespace {

const char kAppDefaults[] = "Software\\Wine\\AppDefaults\\";

std::string version;  // of Wine's "Version" setting, empty for its default
bool ntFamily = true;
std::set<std::string> versionedNames;  // file names given the setting in AppDefaults

// The version code that "probe version" ends with for a setting.
DWORD ExpectedProbeCode(const std::string& setting) {
  if (setting == "win95") return 1400;
  if (setting == "win98") return 1410;
  if (setting == "winxp") return 2501;
  if (setting == "win7") return 2601;
  if (setting == "win10") return 2602;
  return 0;
}

class WindowsVersionSetting : public testing::Environment {
public:
  void SetUp() override {
    // The programs that the tests write must really see that system, and the family that the
    // tests expect is the one they see.
    const std::string probe = scratch_.Write(VersionedName("probe.exe"),
                                             ReadWholeFile(ProbePath()));
    DWORD code = 0;
    ASSERT_TRUE(RunToEnd(Quoted(probe) + " version", code));
    ntFamily = code / 1000 == VER_PLATFORM_WIN32_NT;
    if (!version.empty()) {
      ASSERT_EQ(code, ExpectedProbeCode(version)) << "Wine did not take Version=" << version;
    }
  }

  void TearDown() override {
    for (const std::string& name : versionedNames) {
      DeleteRegistryTree(HKEY_CURRENT_USER, kAppDefaults + name);
    }
  }

private:
  ScratchDir scratch_{"windows-version"};
};

}  // namespace

bool SeesNtFamily() { return ntFamily; }

std::string VersionedName(const std::string& name) {
  if (version.empty()) return name;
  const size_t slash = name.rfind('\\');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot < start) dot = name.size();
  const std::string versioned = name.substr(0, dot) + "-" + version + "-" +
                                std::to_string(GetCurrentProcessId()) + name.substr(dot);
  const std::string fileName = versioned.substr(start);
  if (versionedNames.insert(fileName).second) {
    EXPECT_TRUE(SetRegistryString(HKEY_CURRENT_USER, kAppDefaults + fileName, "Version", version))
        << fileName;
  }
  return versioned;
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (const char* setting = getenv("VELMAR_WINDOWS_VERSION")) version = setting;
  testing::AddGlobalTestEnvironment(new WindowsVersionSetting);
  return RUN_ALL_TESTS();
}
