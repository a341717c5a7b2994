// How the dump tells what the uninstaller does with each recorded registry key.
#include <gtest/gtest.h>

#include <string>

#include "report/dump_text.h"

namespace {

// Cuts the dump from its registry heading to the end, so anything printed after the registry would
// be compared too. Without the heading, substr throws and the test fails.
std::string RegistryPart(const Installation& installation) {
  const std::string text = DescribeInstallation(installation);
  return text.substr(text.find("registry:\n"));
}

// Bit 0 of the flags decides whether a key may go at all: flags 6 have the two higher bits but not
// that one, so the key is kept. An empty key name overrides the flags: flags 5 would remove the
// subtree, yet the key is skipped, while its value is still listed below it.
TEST(RegistryDump, EachKeySaysWhatTheUninstallerDoesWithIt) {
  Installation installation;
  installation.applicationName = "A";
  RegistryKey app{{{"Keep", 0}, {"", 1}},
                  {{0, "Kept", {}}, {3, "Empty", {}}, {6, "NoBitZero", {}}, {5, "", {{{"V", 1}}, {}}}}};
  installation.registry[LocalMachine].subkeys = {{1, "Software\\App", app}};
  EXPECT_EQ(RegistryPart(installation),
            "registry:\n"
            "  HKEY_CLASSES_ROOT: nothing recorded\n"
            "  HKEY_CURRENT_USER: nothing recorded\n"
            "  HKEY_LOCAL_MACHINE\n"
            "    key \"Software\\\\App\": ifNoSubkeys (flags 1): removed when no subkey is left\n"
            "      value \"Keep\": keep (action 0)\n"
            "      value \"\": delete\n"
            "      key \"Kept\": never (flags 0): kept\n"
            "      key \"Empty\": ifEmpty (flags 3): removed only when no subkey or value is left\n"
            "      key \"NoBitZero\": flags 6: kept\n"
            "      key \"\": withSubtree (flags 5): skipped with everything recorded below it (an "
            "empty name)\n"
            "        value \"V\": delete\n"
            "  HKEY_USERS: nothing recorded\n");
}

}  // namespace
