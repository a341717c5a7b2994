// The JSON description: what each key becomes, the texts' byte mapping, and the messages that
// malformed descriptions get.
#include <gtest/gtest.h>

#include "description/description_json.h"
#include "test_support.h"

using namespace std::string_literals;

namespace {

// The expected record is built by hand and compared whole, so a key that lands in the wrong field
// fails. Entries that leave keys out stand beside full ones to show the defaults: no comServer is
// false, no version or time is 0, and no action is kDeleteValueAction, while an action given as 0
// is kept. A registry name with a backslash, "Software\Example", stays one subkey and is not split
// in two.
TEST(Description, KeysBecomeTheRecord) {
  ScratchFolder folder;
  // The s suffix keeps the zero byte; a plain literal would end the file after "VD".
  folder.Write("window.bin", "VD\x00\x01"s);
  const std::string json = R"({
    "application": "Example App",
    "runSelector": "1", "preUninstallCommand": "C:\\tools\\check.exe",
    "interface": {
      "formatByte": 2, "languageId": -5,
      "messages": [ {"id": 0, "text": "%s Uninstall"}, {"id": 1, "text": "Remove %s?"} ],
      "templateFile": "window.bin", "imagesHex": "00fF"
    },
    "shared": [ {"path": "C:\\WIN\\SYSTEM\\X.OCX", "comServer": true}, {"path": "C:\\Y.DLL"} ],
    "backups": [ {"backup": "C:\\b", "target": "C:\\t", "versionMS": 65536, "versionLS": 4294967295,
                  "timeHigh": 1, "timeLow": 2}, {"backup": "C:\\c", "target": "C:\\u"} ],
    "files": ["C:\\App\\a.txt"], "directories": ["C:\\App\\sub", "C:\\App"],
    "registry": { "HKEY_CURRENT_USER": { "values": [ {"name": "X", "action": 0}, {"name": "Y"} ],
                   "keys": [ {"name": "Software\\Example", "flags": 3,
                              "keys": [ {"name": "Inner", "flags": 5,
                                        "values": [], "keys": []} ]} ] },
                  "HKEY_USERS": {} },
    "layers": { "inner": {"step": 0, "base": 255}, "outer": {"step": 113, "base": 29} }
  })";
  Installation expected;
  expected.applicationName = "Example App";
  expected.runSelector = "1";
  expected.preUninstallCommand = "C:\\tools\\check.exe";
  expected.formatByte = 2;
  expected.languageId = -5;
  expected.messages = {{0, "%s Uninstall"}, {1, "Remove %s?"}};
  expected.templateBlock = "VD\x00\x01"s;
  // Hex digits go two to a byte and may mix cases: "00fF" is the bytes 00 and FF.
  expected.imagesBlock = "\x00\xff"s;
  expected.shared = {{"C:\\WIN\\SYSTEM\\X.OCX", true}, {"C:\\Y.DLL", false}};
  // 4294967295 is the largest number an unsigned 32-bit field takes and must arrive unchanged; one
  // more is an error, as the malformed cases show.
  expected.backups = {{"C:\\b", "C:\\t", 65536, 4294967295u, 1, 2}, {"C:\\c", "C:\\u", 0, 0, 0, 0}};
  expected.files = {"C:\\App\\a.txt"};
  expected.directories = {"C:\\App\\sub", "C:\\App"};
  RegistrySubkey inner{5, "Inner", {}};
  // Only this root is filled: the empty object given for HKEY_USERS must leave that root as if it
  // had not been named.
  expected.registry[CurrentUser] = {{{"X", 0}, {"Y", block_format::kDeleteValueAction}},
                                    {{3, "Software\\Example", {{}, {inner}}}}};
  expected.innerLayer = {0, 255};
  expected.outerLayer = {113, 29};

  Installation read;
  std::string error;
  // The folder passed here is where "window.bin" is looked up, since templateFile gives only a
  // relative name.
  ASSERT_TRUE(InstallationFromJson(json, folder.Path(""), read, error)) << error;
  EXPECT_TRUE(read == expected);
}

// A null interface and an empty one are both accepted but differ: null means that the record has
// none, {} means one made of defaults. The second call reads into the same record, so it also has
// to turn hasInterface back to true.
TEST(Description, AbsentKeysTakeTheirDefaults) {
  Installation read, expected;
  std::string error;
  ASSERT_TRUE(InstallationFromJson(R"({"application": "A", "interface": null})", "", read, error));
  expected.applicationName = "A";
  expected.hasInterface = false;
  EXPECT_TRUE(read == expected);

  ASSERT_TRUE(InstallationFromJson(R"({"application": "A", "interface": {}})", "", read, error));
  expected.hasInterface = true;
  EXPECT_TRUE(read == expected) << "format byte 1, language 1033, no messages, empty blocks";
}

// Unknown keys are errors, so "$schema" has to be let through by name. It must then leave no
// trace, neither in the record nor in the JSON written from it.
TEST(Description, SchemaMemberIsForEditorsOnly) {
  Installation withSchema, without;
  std::string error;
  ASSERT_TRUE(InstallationFromJson(
      R"({"$schema": "../packer/description.schema.json", "application": "A"})", "", withSchema,
      error))
      << error;
  ASSERT_TRUE(InstallationFromJson(R"({"application": "A"})", "", without, error));
  EXPECT_TRUE(withSchema == without);
  EXPECT_EQ(InstallationToJson(withSchema).find("$schema"), std::string::npos);
}

TEST(Description, Latin1CodePointsUpToFFAreSingleBytesBothWays) {
  Installation read;
  std::string error;
  ASSERT_TRUE(InstallationFromJson(
      R"({"codePage": "latin1", "application": "Caf\u00e9\u00ff\u007f",
          "interface": {"messages": [{"id": 1, "text": "\u0000\u0081"}]}})",
      "", read, error))
      << error;
  EXPECT_EQ(read.applicationName, "Caf\xe9\xff\x7f");
  EXPECT_EQ(read.messages.at(0).text, "\x00\x81"s);
  // 0x81 has no character in code page 1252: the written description says latin1.
  const std::string json = InstallationToJson(read);
  EXPECT_NE(json.find(R"("codePage": "latin1")"), std::string::npos) << json;
  // The writer gives these characters as escapes, 0x7F included, so the JSON is searched for the
  // escapes letter by letter and not for UTF-8 bytes.
  EXPECT_NE(json.find(R"("application": "Caf\u00e9\u00ff\u007f")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("text": "\u0000\u0081")"), std::string::npos) << json;
}

// Texts are written in the description's code page; a character it lacks is an error that
// names the character and its place.
TEST(Description, TextsAreWrittenInTheCodePage) {
  const struct {
    const char* codePage;
    std::string text, bytes;
  } cases[] = {
      {"", "\u2013 \u20ac \u2019 \u00e9", "\x96 \x80 \x92 \xe9"},
      {"1252", "\u0152uvre", "\x8cuvre"},
      {"1250", "\u0179r\u00f3d\u0142o", "\x8fr\xf3" "d\xb3o"},
      {"1251", "\u041f\u0440\u0438", "\xcf\xf0\xe8"},
      {"1253", "\u03a9", "\xd9"},
      {"874", "\u0e01", "\xa1"},
      // Double-byte: second bytes that are '\\' and '|', half-width katakana in single bytes,
      // a character of two codes written with the one that Windows writes.
      {"932", "\u8868\u793a\u30bd\u30d5\u30c8 \uff71 \u7e8a",
       "\x95\x5c\x8e\xa6\x83\x5c\x83\x74\x83\x67 \xb1 \xfa\x5c"},
      {"932", "\u30dd\u30fc\u30c8", "\x83\x7c\x81\x5b\x83\x67"},
      {"936", "\u4e2d\u6587\u8f6f\u4ef6 \u20ac", "\xd6\xd0\xce\xc4\xc8\xed\xbc\xfe \x80"},
      {"949", "\ud55c\uad6d\uc5b4 \u20ac", "\xc7\xd1\xb1\xb9\xbe\xee \xa2\xe6"},
      {"950", "\u7e41\u9ad4\u8a31\u529f\u84cb", "\xc1\x63\xc5\xe9\xb3\x5c\xa5\x5c\xbb\x5c"},
      {"\"latin1\"", "\u0080\u00ff", "\x80\xff"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.codePage);
    const std::string codePage = *row.codePage ? std::string("\"codePage\": ") + row.codePage + ", " : "";
    Installation read;
    std::string error;
    ASSERT_TRUE(InstallationFromJson("{" + codePage + "\"application\": \"" + row.text + "\"}", "",
                                     read, error))
        << error;
    EXPECT_EQ(read.applicationName, row.bytes);
  }
  const struct {
    std::string json, message;
  } errors[] = {
      {R"({"codePage": 1251, "application": "A", "files": ["C:\\\u00e9"]})",
       "/files/0: character 4, U+00E9 '\xc3\xa9', is not in code page 1251; choose the "
       "installation's code page with \"codePage\""},
      {R"({"codePage": 932, "application": "A", "files": ["C:\\\ud55c"]})",
       "/files/0: character 4, U+D55C '\xed\x95\x9c', is not in code page 932; choose the "
       "installation's code page with \"codePage\""},
      {R"({"codePage": 932, "application": "A", "shared": [{"path": "C:\\\u30dd.dll"}]})",
       "/shared/0/path: character 4, U+30DD '\xe3\x83\x9d', is written in code page 932 as 0x83 "
       "0x7C, whose second byte the uninstaller takes for the '|' that ends a Shared path"},
      {R"({"codePage": 950, "application": "\ue000"})",
       "/application: character 1, U+E000 '\xee\x80\x80', is not in code page 950; choose the "
       "installation's code page with \"codePage\""},
      {R"({"codePage": "latin1", "application": "\u20ac"})",
       "/application: character 1, U+20AC '\xe2\x82\xac', is not in code page latin1 (U+0000 to "
       "U+00FF)"},
      {R"({"codePage": 437, "application": "A"})",
       "/codePage: 437 is not a code page this packer knows (the code pages are 874, 932, 936, "
       "949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, or \"latin1\" for the bytes U+0000 to U+00FF "
       "stand for)"},
  };
  for (const auto& row : errors) {
    Installation read;
    std::string error;
    EXPECT_FALSE(InstallationFromJson(row.json, "", read, error));
    EXPECT_EQ(error, row.message);
  }
}

// InstallationToJson gets nothing but the record and returns nothing but text, so whatever the
// record holds, binary blocks included, has to travel inside the JSON. A field added to the record
// but not to the writer shows up here once a sample sets it.
TEST(Description, WrittenDescriptionReadsBackAsTheSameRecord) {
  for (const NamedInstallation& sample : SampleInstallations()) {
    // Adds the sample's name to a failure, which the comparison of two records would not tell.
    SCOPED_TRACE(sample.name);
    Installation read;
    std::string error;
    ASSERT_TRUE(InstallationFromJson(InstallationToJson(sample.installation), "", read, error))
        << error;
    EXPECT_TRUE(read == sample.installation);
  }
}

// Faults in the JSON text itself are placed by line and column, faults in its content by a pointer
// such as /files/1. The column is that of the last character of the offending token: "y" fills
// columns 17 to 19, so the message says 19. Numbers are checked against the range of their field
// and not wrapped, so flags of -1 are refused instead of becoming 4294967295. Characters count
// from 1 after decoding, which makes the CR in "C:\b" plus CR the fifth.
TEST(Description, MalformedDescriptionsNameThePlaceAndTheFault) {
  const struct {
    const char* why;
    std::string json, message;
  } cases[] = {
      {"syntax", "{\n  \"application\": \"A\",\n  \"files\": [\"x\" \"y\"]\n}",
       "line 3, column 19: syntax error while parsing array - unexpected string literal; "
       "expected ']'"},
      {"empty file", "", "line 1, column 1: syntax error while parsing value - unexpected end "
                         "of input; expected '[', '{', or a literal"},
      {"not an object", "[]", "the top level: must be an object, not an array"},
      {"missing application", R"({"files": []})",
       "/application: is missing; every description names its application"},
      {"unknown key", R"({"application": "A", "interface": {"langageId": 7}})",
       "/interface/langageId: is not a key of this object (known keys: formatByte, images, "
       "imagesFile, imagesHex, languageId, messages, templateFile, templateHex, window)"},
      {"unknown root", R"({"application": "A", "registry": {"HKEY_LOCAL": {}}})",
       "/registry/HKEY_LOCAL: is not a key of this object (known keys: HKCR, HKCU, "
       "HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKLM, HKU)"},
      {"key given twice", R"({"application": "A", "shared": [{"path": "p", "path": "q"}]})",
       "/shared/0: the key \"path\" appears twice"},
      {"wrong type", R"({"application": "A", "files": "C:\\a.txt"})",
       "/files: must be an array, not a string"},
      {"wrong element type", R"({"application": "A", "shared": [{"path": "p", "comServer": 1}]})",
       "/shared/0/comServer: must be true or false, not the number 1"},
      {"negative flags",
       R"({"application": "A",
           "registry": {"HKEY_CURRENT_USER": {"keys": [{"name": "K", "flags": -1}]}}})",
       "/registry/HKEY_CURRENT_USER/keys/0/flags: -1 is out of range (unsigned 32-bit: 0 to "
       "4294967295)"},
      {"version beyond 32 bits",
       R"({"application": "A",
           "backups": [{"backup": "b", "target": "t", "versionMS": 4294967296}]})",
       "/backups/0/versionMS: 4294967296 is out of range (unsigned 32-bit: 0 to 4294967295)"},
      {"language id beyond int32",
       R"({"application": "A", "interface": {"languageId": 2147483648}})",
       "/interface/languageId: 2147483648 is out of range (signed 32-bit: -2147483648 to "
       "2147483647)"},
      {"layer key beyond a byte",
       R"({"application": "A", "layers": {"outer": {"step": 256, "base": 0}}})",
       "/layers/outer/step: 256 is out of range (byte: 0 to 255)"},
      {"fraction", R"({"application": "A", "interface": {"formatByte": 1.5}})",
       "/interface/formatByte: must be an integer (byte: 0 to 255), not 1.5"},
      {"missing flags",
       R"({"application": "A", "registry": {"HKEY_USERS": {"keys": [{"name": "K"}]}}})",
       "/registry/HKEY_USERS/keys/0/remove: is missing: say when the key goes (never, "
       "ifNoSubkeys, ifEmpty, withSubtree), or give its \"flags\""},
      {"character outside the code page", R"({"application": "A", "files": ["C:\\\u4e2d.txt"]})",
       "/files/0: character 4, U+4E2D '\xe4\xb8\xad', is not in code page 1252; choose the "
       "installation's code page with \"codePage\""},
      {"CR in a file path", R"({"application": "A", "files": ["C:\\a.txt", "C:\\b\r.txt"]})",
       "/files/1: holds a CR at character 5, which a line cannot hold"},
      {"template file missing", R"({"application": "A", "interface": {"templateFile": "no.bin"}})",
       "/interface/templateFile: cannot read \"no.bin\" (folder/no.bin): cannot open it: No such "
       "file or directory"},
      {"file and hex", R"({"application": "A", "interface": {"imagesFile": "a", "imagesHex": ""}})",
       "/interface: give imagesFile or imagesHex, not both"},
      {"odd hex", R"({"application": "A", "interface": {"templateHex": "ABC"}})",
       "/interface/templateHex: has an odd number of hex digits"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.why);
    Installation read;
    std::string error;
    // The folder "folder" need not exist: its name shows up in the message for the missing
    // template file, as "folder/no.bin". For the case with both imagesFile and imagesHex, the
    // conflict is what gets reported and not a failed read of "a".
    EXPECT_FALSE(InstallationFromJson(row.json, "folder", read, error));
    // The whole message is compared, lists of known keys included, so a key added to an object
    // changes the expected text here too.
    EXPECT_EQ(error, row.message);
  }
}

}  // namespace
