// Inputs that once crashed or hung the packer: each ends in a result or a clear error, and the
// work stays in proportion to the input.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "block/block_writer.h"
#include "description/description_json.h"
#include "description/file_bytes.h"
#include "report/dump_text.h"
#include "test_support.h"

using namespace std::string_literals;

namespace {

std::string ReadError(const std::string& json, const std::string& folder = "") {
  Installation read;
  std::string error;
  EXPECT_FALSE(InstallationFromJson(json, folder, read, error)) << json.substr(0, 80);
  return error;
}

// `levels` registry keys, each the only subkey of the one before.
std::string NestedKeys(int levels) {
  std::string json = R"({"application": "A", "registry": {"HKCU": {)";
  for (int i = 0; i < levels; ++i) json += R"("keys": [{"name": "k", "remove": "never", )";
  json += R"("values": [])";
  for (int i = 0; i < levels; ++i) json += "}]";
  return json + "}}}";
}

TEST(HostileInput, NumbersBeyondAnyFieldAreErrorsWithTheirPlace) {
  EXPECT_EQ(ReadError(R"({"application": 1e400})"),
            "line 1, column 17: the number \"1e400\" is too large for any field of a description");
  EXPECT_EQ(ReadError("1e400"),
            "line 1, column 1: the number \"1e400\" is too large for any field of a description");
  EXPECT_EQ(ReadError("{\"application\": \"A\",\n \"interface\": {\"languageId\": -1e999}}"),
            "line 2, column 30: the number \"-1e999\" is too large for any field of a "
            "description");
  EXPECT_EQ(ReadError(R"({"application": "A", "interface": {"languageId": 1e300}})"),
            "/interface/languageId: 1e+300 is out of range (signed 32-bit: -2147483648 to "
            "2147483647)");
}

// Nesting is refused while it is read, at a depth the stack and the memory easily hold, with
// a pointer short enough to read.
TEST(HostileInput, DeepNestingIsRefusedWhileReadingWithAShortPointer) {
  const std::string deepKeys = ReadError(NestedKeys(20000));
  EXPECT_NE(deepKeys.find("nests deeper than 1032 levels, more than any description needs"),
            std::string::npos)
      << deepKeys;
  EXPECT_LT(deepKeys.size(), 200u) << deepKeys;
  EXPECT_EQ(deepKeys.rfind("/registry/HKCU/keys/0/keys/0/...(", 0), 0u) << deepKeys;

  const std::string arrays = ReadError(std::string(100000, '['));
  EXPECT_NE(arrays.find("nests deeper than 1032 levels"), std::string::npos) << arrays;
  EXPECT_LT(arrays.size(), 200u) << arrays;

  // Within the JSON limit, the registry's own limit of 512 key levels holds, briefly told.
  const std::string registry = ReadError(NestedKeys(513));
  EXPECT_NE(registry.find(": nests keys deeper than 512 levels, more than a registry holds"),
            std::string::npos)
      << registry;
  EXPECT_LT(registry.size(), 200u) << registry;

  Installation read;
  std::string error;
  EXPECT_TRUE(InstallationFromJson(NestedKeys(512), "", read, error)) << error;
}

TEST(HostileInput, ManyKeysInOneObject) {
  std::string json = R"({"application": "A", "interface": {)";
  for (int i = 0; i < 100000; ++i) json += "\"k" + std::to_string(i) + "\": 0, ";
  json += R"("languageId": 1})";
  EXPECT_EQ(ReadError(json + "}").rfind("/interface/k0: is not a key of this object", 0), 0u);
  std::string twice = R"({"application": "A", "interface": {)";
  for (int i = 0; i < 100000; ++i) twice += "\"languageId\": 0, ";
  EXPECT_EQ(ReadError(twice + "\"formatByte\": 1}}"),
            "/interface: the key \"languageId\" appears twice");
}

TEST(HostileInput, InvalidUtf8IsNamedAsSuch) {
  EXPECT_EQ(ReadError("{\"application\": \"Caf\xe9\"}"),
            "line 1, column 21: the byte 0xE9 is not UTF-8: descriptions are UTF-8 text");
  EXPECT_EQ(ReadError("{\n\"application\": \"\xed\xa0\x80\"}"),
            "line 2, column 17: the byte 0xED is not UTF-8: descriptions are UTF-8 text");
  EXPECT_EQ(ReadError("\xc0\xaf"),
            "line 1, column 1: the byte 0xC0 is not UTF-8: descriptions are UTF-8 text");
}

// The JSON parser would end its input at a NUL byte and ignore the rest.
TEST(HostileInput, ANulByteAnywhereIsAnErrorAtItsPlace) {
  const struct {
    std::string json, place;
  } cases[] = {
      {"{\"application\": \"A\"}\0garbage"s, "line 1, column 21"},
      {"{\"application\": \"A\"}\n\0"s, "line 2, column 1"},
      {"123\0"s, "line 1, column 4"},
      {"\0"s, "line 1, column 1"},
      {"{\"application\": \"A\0B\"}"s, "line 1, column 19"},
      {"{\"application\":\0 \"A\"}"s, "line 1, column 16"},
      // The first fault is told: a NUL before a byte that is not UTF-8, and after one.
      {"{\"application\": \"\0\xe9\"}"s, "line 1, column 18"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadError(c.json), c.place + ": the byte 0x00 is not JSON text: descriptions hold "
                                           "no NUL bytes");
  }
  EXPECT_EQ(ReadError("{\"application\": \"\xe9\0\"}"s),
            "line 1, column 18: the byte 0xE9 is not UTF-8: descriptions are UTF-8 text");
  // Written as an escape, a NUL is a character of a string, which the fields then judge.
  EXPECT_EQ(ReadError(R"({"application": "A\u0000B"})"),
            "/application: holds a NUL byte at character 2, which the name line cannot hold");
}

// Text that is no JSON at all, in the forms a JSON parser's test suite tries: each is an
// error with its line and column.
TEST(HostileInput, TextThatIsNoJsonIsAnErrorWithItsPlace) {
  const std::string cases[] = {
      "{\"application\": \"A\",}", "[1,]", "{\"application\" \"A\"}", "{\"a\": 1 \"b\": 2}",
      "{\"application\": \"A\"", "{\"application\": \"A}", "\"abc", "[\"a\\\"]", "{'a': 1}",
      "{a: 1}", "[01]", "[1.]", "[.5]", "[-]", "[1e]", "[0x10]", "[NaN]", "[Infinity]", "[+1]",
      "[tru]", "[nul]", "[True]", "\"\\x41\"", "\"\\u12\"", "\"\\uD800x\"", "\"a\tb\"",
      "\"line\nbreak\"", "/* comment */ {}", "{} // comment", "{}}", "[]]", "{} {}", "]", "}",
      ":", ",", "[", "{", "\x7f", "\xef\xbb\xbf\xef\xbb\xbf{}", "[1 2]", "{\"a\":}", "{:1}",
  };
  for (const std::string& json : cases) {
    const std::string error = ReadError(json);
    EXPECT_EQ(error.rfind("line ", 0), 0u) << json << " gives: " << error;
  }
}

TEST(HostileInput, TemplateAndImageFilesMustBeRegularAndOfBoundedSize) {
  ScratchFolder folder;
  {
    std::ofstream big(folder.Path("big.bin"), std::ios::binary);
  }
  std::filesystem::resize_file(folder.Path("big.bin"), kMaxBundleFileSize + 1);
  folder.Write("ok.bin", "RTT");
  EXPECT_EQ(ReadError(R"({"application": "A", "interface": {"templateFile": "/dev/zero"}})"),
            "/interface/templateFile: cannot read \"/dev/zero\": is not a regular file (a device, "
            "a pipe or a socket): only files are read");
  EXPECT_EQ(ReadError(R"({"application": "A", "interface": {"imagesFile": "big.bin"}})",
                      folder.Path("")),
            "/interface/imagesFile: cannot read \"big.bin\" (" + folder.Path("big.bin") +
                "): is 16777217 bytes long, more than the 16 MiB that such a file may have");
  EXPECT_EQ(ReadError(R"({"application": "A", "interface": {"templateFile": "."}})"),
            "/interface/templateFile: cannot read \".\": is a directory, not a file");
  Installation read;
  std::string error;
  EXPECT_TRUE(InstallationFromJson(R"({"application": "A", "interface": {"templateFile": "ok.bin"}})",
                                   folder.Path(""), read, error))
      << error;
  EXPECT_EQ(read.templateBlock, "RTT");
}

// A 500-level key chain with 100,000 values at its bottom: the dump and the description grow
// with the block, not with its depth times its size.
TEST(HostileInput, DeepRegistryDumpsInProportionToItsSize) {
  Installation installation;
  installation.applicationName = "A";
  RegistryKey* key = &installation.registry[CurrentUser];
  for (int level = 0; level < 500; ++level) {
    key->subkeys.push_back({block_format::kRemoveKeyFlag, "k", {}});
    key = &key->subkeys.back().key;
  }
  for (int i = 0; i < 100000; ++i) key->values.push_back({"v" + std::to_string(i), 1});
  const size_t blockSize = BuildPlainBlock(installation).size();
  const std::string json = InstallationToJson(installation);
  const std::string text = DescribeInstallation(installation);
  EXPECT_LT(json.size(), 40 * blockSize);
  EXPECT_LT(text.size(), 40 * blockSize);
  Installation read;
  std::string error;
  ASSERT_TRUE(InstallationFromJson(json, "", read, error)) << error;
  EXPECT_TRUE(read == installation);
}

}  // namespace
