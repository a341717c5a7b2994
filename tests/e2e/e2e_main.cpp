// Entry of the end-to-end test programs. With VELMAR_WINDOWS_VERSION set (a value of Wine's
// "Version" setting, such as win95), every program the tests start sees that system: the
// setting holds for the whole prefix while the tests run, so such a run must have the prefix to
// itself (ctest's RUN_SERIAL), and it is removed again at the end.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdlib.h>

#include <string>

#include "support/host_paths.h"
#include "support/uninstaller_copies.h"

namespace {

const char kWineKey[] = "Software\\Wine";

// The version code that "probe version" ends with for a setting.
DWORD ExpectedProbeCode(const std::string& version) {
  if (version == "win95") return 1400;
  if (version == "win98") return 1410;
  if (version == "winxp") return 2501;
  return 0;
}

class WindowsVersion : public testing::Environment {
public:
  explicit WindowsVersion(std::string version) : version_(std::move(version)) {}

  void SetUp() override {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kWineKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const LONG set = RegSetValueExA(key, "Version", 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(version_.c_str()),
                                    static_cast<DWORD>(version_.size() + 1));
    RegCloseKey(key);
    ASSERT_EQ(set, ERROR_SUCCESS);
    // The programs that the tests start must really see that system.
    DWORD exitCode = 0;
    ASSERT_TRUE(RunToEnd(Quoted(ProbePath()) + " version", exitCode));
    ASSERT_EQ(exitCode, ExpectedProbeCode(version_)) << "Wine did not take Version=" << version_;
  }

  void TearDown() override {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kWineKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueA(key, "Version");
    RegCloseKey(key);
  }

private:
  std::string version_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (const char* version = getenv("VELMAR_WINDOWS_VERSION")) {
    if (*version) testing::AddGlobalTestEnvironment(new WindowsVersion(version));
  }
  return RUN_ALL_TESTS();
}
