/*
 * Gives the packer's tests a throwaway folder for their files and a fixed set of installations to
 * run through the packer. The folder's constructor stores its path in root_, and the other methods
 * resolve names against it. File errors in writing and reading show up as GoogleTest failures, not
 * as return values, so a test carries on after them. The samples are built anew on each call and
 * returned by value.
 */
#include "test_support.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace std::string_literals;

// The random number keeps test programs that run at the same time apart. Should the name exist
// already, its old contents go first, so the folder starts empty.
ScratchFolder::ScratchFolder() {
  std::random_device device;
  root_ = fs::temp_directory_path() / ("packer-test-" + std::to_string(device()));
  fs::remove_all(root_);
  fs::create_directories(root_);
}

// Takes the error_code overload because an exception leaving a destructor would end the test
// program; a folder that cannot be removed stays behind.
ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

// An empty name gives the folder itself with a separator at the end.
std::string ScratchFolder::Path(const std::string& name) const { return (root_ / name).string(); }

void ScratchFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(root_ / name, std::ios::binary);
  out << bytes;
  EXPECT_TRUE(out.good()) << "cannot write " << name;
}

// A file that cannot be opened fails the test and yields an empty string.
std::string ScratchFolder::Read(const std::string& name) const {
  std::ifstream in(root_ / name, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << name;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> ScratchFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root_)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator promises no order, so sorting lets tests compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<NamedInstallation> SampleInstallations() {
  std::vector<NamedInstallation> samples;

  Installation full;
  full.applicationName = "Example App";
  full.runSelector = "1";
  full.preUninstallCommand = "C:\\tools\\check.exe /quiet";
  full.formatByte = 3;
  full.languageId = 1031;
  // Id 1 occurs twice with different texts: a container keyed by id would lose one of them.
  full.messages = {{0, "%s Uninstall"}, {1, "Remove %s?"}, {1, "second of the same id"}};
  full.templateBlock = "VD\x00\x01\xff"s;
  full.imagesBlock = "\x89PNG"s;
  full.shared = {{"C:\\WIN\\SYSTEM\\X.OCX", true}, {"C:\\WIN\\SYSTEM\\Y.DLL", false}};
  full.backups = {{"C:\\App\\backup\\z.dll", "C:\\WIN\\SYSTEM\\z.dll", 0x00050001, 0x0A280000,
                   0x01D9A1B2, 0xFFFFFFFF}};
  full.files = {"C:\\App\\app.exe", "C:\\App\\readme.txt"};
  full.directories = {"C:\\App\\data", "C:\\App"};
  using namespace block_format;
  // The nested key comes first because example takes a copy of it.
  RegistrySubkey inner{kRemoveKeyFlag | kWithEverythingFlag, "Settings", {{{"Window", 0}}, {}}};
  RegistrySubkey example{kRemoveKeyFlag, "Software\\Example", {{{"Path", 1}, {"", 1}}, {inner}}};
  full.registry[CurrentUser] = {{{"RunOnce", 1}}, {example}};
  full.registry[LocalMachine].subkeys = {
      {kRemoveKeyFlag | kOnlyWhenEmptyFlag, "Software\\Example", {}}};
  full.innerLayer = {1, 2};
  full.outerLayer = {255, 0};
  samples.push_back({"full", full});

  Installation silent;
  silent.hasInterface = false;
  silent.applicationName = "Quiet";
  silent.files = {"C:\\Quiet\\q.exe"};
  samples.push_back({"silent", silent});

  Installation empty;
  empty.applicationName = "";
  empty.innerLayer = {0, 0};
  empty.outerLayer = {0, 0};
  samples.push_back({"empty", empty});

  // Bytes that a careless writer or reader would lose: NULs and high bytes where lengths are
  // stored, CR LF in registry names, empty strings, header words where they are harmless.
  Installation binary;
  binary.applicationName = "\\Caf\xe9 Shared:"s;  // '\' is fine with an interface bundle
  binary.runSelector = "101";
  binary.preUninstallCommand = "never run";
  // The literal is split because "\x00b" would read the b as a further hex digit.
  binary.messages = {{-7, "a\x00" "b\xff"s}, {2147483647, ""}};
  binary.shared = {{"", false}, {"C:\\Shared:\\Backups:", true}};
  binary.backups = {{"", "C:\\t\xe4rget", 0, 0, 0, 0}};
  binary.files = {"C:\\Files:\\x", "abc"};
  binary.directories = {"C:\\Directories:\\Registry:\\d"};
  binary.registry[ClassesRoot].values = {{"line\r\nbreak", 0xFFFFFFFF}};
  binary.registry[Users].subkeys = {{0xFFFFFFFF, "\xf6\r\n", {}}, {0, "\x81", {}}};
  samples.push_back({"binary", binary});
  return samples;
}
