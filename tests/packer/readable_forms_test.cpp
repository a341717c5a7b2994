// The author's forms of the block's numbers: each packs to the bytes of its numeric form, the
// two are never given together, and written descriptions use them wherever they are exact.
#include <gtest/gtest.h>

#include "block/block_writer.h"
#include "block/readable_forms.h"
#include "description/description_json.h"

namespace {

// Reads the JSON into an Installation and packs it, so that two descriptions can be compared by
// the bytes they lead to. A failed read is reported with its error and the JSON but does not stop
// the function, which has to return a string; without that report, two descriptions that both fail
// could pass as equal.
std::string PlainBlockOf(const std::string& json) {
  Installation read;
  std::string error;
  EXPECT_TRUE(InstallationFromJson(json, "", read, error)) << error << "\n" << json;
  return BuildPlainBlock(read);
}

// The text already has a comma before the members, so an empty string here would give invalid
// JSON.
std::string Described(const std::string& members) {
  return R"({"application": "A", )" + members + "}";
}

TEST(ReadableForms, PackToTheBytesOfTheirNumericForms) {
  // Both columns hold members for Described, not whole descriptions. The last row differs from the
  // others: its readable side leaves the run selector out, which must pack like "1" when a
  // pre-uninstall command is given.
  const struct {
    const char* readable;
    const char* numeric;
  } cases[] = {
      {R"("registry": {"HKCU": {"keys": [{"name": "K", "remove": "never"}]}})",
       R"("registry": {"HKEY_CURRENT_USER": {"keys": [{"name": "K", "flags": 0}]}})"},
      {R"("registry": {"HKCR": {"keys": [{"name": "K", "remove": "ifNoSubkeys"}]}})",
       R"("registry": {"HKEY_CLASSES_ROOT": {"keys": [{"name": "K", "flags": 1}]}})"},
      {R"("registry": {"HKLM": {"keys": [{"name": "S\\K", "remove": "ifEmpty"}]}})",
       R"("registry": {"HKEY_LOCAL_MACHINE": {"keys": [{"name": "S\\K", "flags": 3}]}})"},
      {R"("registry": {"HKU": {"keys": [{"name": "S\\K", "remove": "withSubtree"}]}})",
       R"("registry": {"HKEY_USERS": {"keys": [{"name": "S\\K", "flags": 5}]}})"},
      {R"("registry": {"HKCU": {"values": [{"name": "V", "action": "delete"},
                                           {"name": "W", "action": "keep"}]}})",
       R"("registry": {"HKCU": {"values": [{"name": "V", "action": 1}, {"name": "W", "action": 0}]}})"},
      {R"("backups": [{"backup": "C:\\b", "target": "C:\\t", "version": "1.2.3.4"}])",
       R"("backups": [{"backup": "C:\\b", "target": "C:\\t", "versionMS": 65538, "versionLS": 196612}])"},
      {R"("backups": [{"backup": "C:\\b", "target": "C:\\t", "version": "65535.0.0.65535"}])",
       R"("backups": [{"backup": "C:\\b", "target": "C:\\t", "versionMS": 4294901760, "versionLS": 65535}])"},
      {R"("backups": [{"backup": "C:\\b", "target": "C:\\t", "time": "2024-01-31T12:00:00Z"}])",
       R"("backups": [{"backup": "C:\\b", "target": "C:\\t", "timeHigh": 31085629, "timeLow": 69410816}])"},
      {R"("backups": [{"backup": "C:\\b", "target": "C:\\t", "time": "1601-01-01T00:00:00.0000001Z"}])",
       R"("backups": [{"backup": "C:\\b", "target": "C:\\t", "timeLow": 1}])"},
      {R"("backups": [{"backup": "C:\\b", "target": "C:\\t", "time": "2000-02-29T23:59:59.5Z"}])",
       R"("backups": [{"backup": "C:\\b", "target": "C:\\t", "timeHigh": 29328145, "timeLow": 367654080}])"},
      {R"("preUninstallCommand": "C:\\check.exe")",
       R"("runSelector": "1", "preUninstallCommand": "C:\\check.exe")"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.readable);
    EXPECT_EQ(PlainBlockOf(Described(row.readable)), PlainBlockOf(Described(row.numeric)));
  }
}

// Doubled forms are refused even when they agree ("ifEmpty" is 3, and so is the flags member
// beside it) and even when the number is 0, so the reader has to go by the presence of a member,
// not by its value. The same holds for the two names of a root, here with empty objects.
TEST(ReadableForms, BadOrDoubledFormsAreErrors) {
  const struct {
    const char* members;
    // Compared as the whole text, including the path to the member at fault; a change of wording
    // in the reader has to be repeated here.
    const char* message;
  } cases[] = {
      {R"("registry": {"HKCU": {"keys": [{"name": "K", "remove": "ifEmpty", "flags": 3}]}})",
       "/registry/HKCU/keys/0: give \"remove\" or \"flags\", not both: they set the same number"},
      {R"("registry": {"HKCU": {}, "HKEY_CURRENT_USER": {}})",
       "/registry: HKCU and HKEY_CURRENT_USER are the same root: give it once"},
      {R"("registry": {"HKCU": {"keys": [{"name": "K", "remove": "always"}]}})",
       "/registry/HKCU/keys/0/remove: \"always\" is not one of never, ifNoSubkeys, ifEmpty, "
       "withSubtree"},
      {R"("registry": {"HKCU": {"values": [{"name": "V", "action": "remove"}]}})",
       "/registry/HKCU/values/0/action: \"remove\" is not an action: \"delete\", \"keep\", or a "
       "number"},
      {R"("backups": [{"backup": "b", "target": "t", "version": "1.2.3.4", "versionLS": 0}])",
       "/backups/0: give \"version\" or \"versionLS\", not both: they set the same number"},
      {R"("backups": [{"backup": "b", "target": "t", "time": "2024-01-31T12:00:00Z", "timeHigh": 0}])",
       "/backups/0: give \"time\" or \"timeHigh\", not both: they set the same number"},
      {R"("backups": [{"backup": "b", "target": "t", "version": "1.2.3"}])",
       "/backups/0/version: \"1.2.3\" is not a version: four numbers 0 to 65535 with dots "
       "between them, such as \"1.2.3.4\""},
      {R"("backups": [{"backup": "b", "target": "t", "version": "1.65536.0.0"}])",
       "/backups/0/version: \"1.65536.0.0\" is not a version: four numbers 0 to 65535 with dots "
       "between them, such as \"1.2.3.4\""},
      {R"("backups": [{"backup": "b", "target": "t", "time": "2024-01-31T12:00:00+01:00"}])",
       "/backups/0/time: \"2024-01-31T12:00:00+01:00\" must end in 'Z': times are in UTC (the "
       "form is \"2024-01-31T12:00:00Z\", in UTC)"},
      {R"("backups": [{"backup": "b", "target": "t", "time": "2023-02-29T00:00:00Z"}])",
       "/backups/0/time: \"2023-02-29T00:00:00Z\" is not a valid date and time"},
      {R"("backups": [{"backup": "b", "target": "t", "time": "1600-12-31T23:59:59Z"}])",
       "/backups/0/time: \"1600-12-31T23:59:59Z\" is before 1601-01-01, where file times begin"},
      {R"("backups": [{"backup": "b", "target": "t", "time": "2024-01-31T12:00:00.123456789Z"}])",
       "/backups/0/time: \"2024-01-31T12:00:00.123456789Z\" has more than 7 digits after the "
       "seconds: a file time counts 100 nanoseconds"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.members);
    // Declared inside the loop, so that neither a half-filled Installation nor the error of an
    // earlier row can reach the next one.
    Installation read;
    std::string error;
    EXPECT_FALSE(InstallationFromJson(Described(row.members), "", read, error));
    EXPECT_EQ(error, row.message);
  }
}

TEST(ReadableForms, WrittenDescriptionUsesThemAndLeavesDefaultsOut) {
  Installation installation;
  installation.applicationName = "A";
  installation.runSelector = "1";
  installation.preUninstallCommand = "C:\\c.exe";
  installation.hasInterface = false;
  installation.backups = {{"C:\\b", "C:\\t", 65538, 196612, 31085629, 69410816},
                          {"C:\\c", "C:\\u", 0, 0, 0xFFFFFFFF, 0}};
  installation.registry[CurrentUser] = {{{"V", 1}, {"W", 0}, {"X", 7}},
                                        {{3, "K", {}}, {7, "L", {}}}};
  const std::string expected = R"({
  "application": "A",
  "preUninstallCommand": "C:\\c.exe",
  "backups": [
    {
      "backup": "C:\\b",
      "target": "C:\\t",
      "version": "1.2.3.4",
      "time": "2024-01-31T12:00:00Z"
    },
    {
      "backup": "C:\\c",
      "target": "C:\\u",
      "timeHigh": 4294967295,
      "timeLow": 0
    }
  ],
  "registry": {
    "HKCU": {
      "values": [
        {
          "name": "V"
        },
        {
          "name": "W",
          "action": "keep"
        },
        {
          "name": "X",
          "action": 7
        }
      ],
      "keys": [
        {
          "name": "K",
          "remove": "ifEmpty"
        },
        {
          "name": "L",
          "flags": 7
        }
      ]
    }
  }
}
)";
  EXPECT_EQ(InstallationToJson(installation), expected);
  Installation read;
  std::string error;
  ASSERT_TRUE(InstallationFromJson(expected, "", read, error)) << error;
  EXPECT_TRUE(read == installation);
}

// A time past the last four-digit year gives an empty text, which tells the writer to fall back on
// the numbers. The latest time that can be written, one unit before the year 10000, must survive
// parsing and formatting with all seven decimals.
TEST(ReadableForms, FileTimesAtTheEdgesOfTheirText) {
  EXPECT_EQ(FileTimeText(0, 0), "1601-01-01T00:00:00Z");
  EXPECT_EQ(FileTimeText(0, 1), "1601-01-01T00:00:00.0000001Z");
  EXPECT_EQ(FileTimeText(0x7FFFFFFF, 0xFFFFFFFF), "");  // after the year 9999
  uint32_t high = 0, low = 0;
  std::string problem;
  ASSERT_TRUE(ParseFileTime("9999-12-31T23:59:59.9999999Z", high, low, problem)) << problem;
  EXPECT_EQ(FileTimeText(high, low), "9999-12-31T23:59:59.9999999Z");
}

}  // namespace
