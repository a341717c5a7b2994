// The stub that pack takes: the uninstaller as built, and nothing else.
#include <filesystem>

#include <gtest/gtest.h>

#include "block/stored_block.h"
#include "block/uninstaller_stub.h"
#include "signed_copies.h"
#include "test_support.h"
#include "tool_run.h"

using namespace std::string_literals;

namespace {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Puts the given identity in front of a dependency that names the uninstaller as well. A check
// that searched the whole text for the name would take any of these manifests; it has to read the
// assembly's own identity.
std::string Manifest(const std::string& identity) {
  return "<?xml version=\"1.0\"?><assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\">" +
         identity +
         "<dependency><dependentAssembly><assemblyIdentity type=\"win32\" "
         "name=\"DornikSoftware.VelmarInstallWizard.VelmarUninstaller\"/></dependentAssembly>"
         "</dependency></assembly>";
}

// Each row goes through IsUninstallerStub, which returns whether it takes the bytes and gives its
// reason in what. 7 zero bytes after the image are accepted, the most that padding to a multiple
// of 8 needs; 8 are refused.
TEST(UninstallerStub, IsTheProgramWhoseManifestNamesTheUninstallerAndNothingAfterIt) {
  const std::string stub = UninstallerStub();
  // The 28 characters and the 4-byte trailer make 32 bytes behind a stub whose length is a
  // multiple of 8, so no padding is needed and the row below expects 32 in the message.
  const std::string copyWithBlock = AppendStoredBlock(stub, "a block that does not unwrap");
  // The cut-off row keeps 0x460 bytes: the resources start at 0x400 and the manifest 0x58 further
  // on, so 8 bytes of it remain. "\x7F" stands apart from "ELF" because a hex escape would take
  // the E as a further digit.
  const struct {
    const char* name;
    std::string bytes;
    std::string what;  // the start of what the check says; "" when it takes the file
  } cases[] = {
      {"the uninstaller as built", stub, ""},
      {"with the zero bytes that signing pads with", stub + std::string(7, '\0'), ""},
      {"its own manifest, single quotes, other attributes first",
       ProgramWithManifest(Manifest("<assemblyIdentity version='1.0.0.0'\n name = "
                                    "'DornikSoftware.VelmarInstallWizard.VelmarUninstaller'/>")),
       ""},
      {"empty", "", "it is empty, not the uninstaller"},
      {"a description", R"({"application": "A"})",
       "it is not a Windows program: it starts with \"{\\\"application\\\": \"... (text"},
      {"an ELF program", "\x7F" "ELF\x01\x01\x01"s, "it is not a Windows program: it starts with "
                                                  "\"\\x7FELF\\x01\\x01\\x01\""},
      {"MZ and no PE header", "MZ" + std::string(100, '\0'), "it is an MS-DOS program"},
      {"a program without resources", SmallProgram(),
       "it is a Windows program, but not the uninstaller: it carries no manifest, where the "
       "uninstaller's names DornikSoftware.VelmarInstallWizard.VelmarUninstaller"},
      {"another program's manifest (the dependency names the uninstaller)",
       ProgramWithManifest(Manifest("<assemblyIdentity name=\"Wine.Notepad\" type=\"win32\"/>")),
       "it is a Windows program, but not the uninstaller: its manifest names the assembly "
       "\"Wine.Notepad\","},
      {"a name that only starts like the uninstaller's",
       ProgramWithManifest(Manifest(
           "<assemblyIdentity name=\"DornikSoftware.VelmarInstallWizard.VelmarUninstallerX\"/>")),
       "it is a Windows program, but not the uninstaller: its manifest names the assembly"},
      {"a manifest without an identity", ProgramWithManifest("<assembly/>"),
       "it is a Windows program, but not the uninstaller: its manifest names no assembly"},
      {"a manifest cut off by the end of the file",
       UninstallerStub().substr(0, 0x400 + 0x60), "it is a Windows program, but not the "
                                                  "uninstaller: it carries no manifest"},
      {"a copy whose block does not unwrap", copyWithBlock,
       "it carries " + std::to_string(copyWithBlock.size() - stub.size()) +
           " bytes after its program image, which ends after " + std::to_string(stub.size()) +
           " bytes: a copy that already has a block"},
      {"eight zero bytes after the image", stub + std::string(8, '\0'), "it carries 8 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A refusal that leaves what alone fails the prefix check below, since no row expects this
    // text.
    std::string what = "not written";
    const bool taken = IsUninstallerStub(c.bytes, what);
    EXPECT_EQ(taken, c.what.empty()) << what;
    // rfind with position 0 looks at the start alone, so it returns 0 when what begins with the
    // expected text. An empty one matches anything: for a file that is taken, the content of what
    // is not checked.
    EXPECT_EQ(what.rfind(c.what, 0), 0u) << what;
  }
}

TEST(UninstallerStub, PackRefusesAnyOtherFileAndDumpSaysItIsNoCopy) {
  ScratchFolder work;
  work.Write("description.json", R"({"application": "Example App", "noWarn": ["no-interface"]})");
  work.Write("notepad.exe",
             ProgramWithManifest(Manifest("<assemblyIdentity name=\"Wine.Notepad\"/>")));
  for (const char* stub : {"description.json", "notepad.exe"}) {
    SCOPED_TRACE(stub);
    const ToolRun pack = RunPacker("pack " + Quoted(work.Path("description.json")) + " " +
                                   Quoted(work.Path(stub)) + " " + Quoted(work.Path("copy.exe")));
    EXPECT_EQ(pack.exitCode, 1);
    std::string what;
    IsUninstallerStub(work.Read(stub), what);
    // The reason is asked from IsUninstallerStub for the same bytes and not spelled out again; the
    // test above holds its wording. stderr has to match as a whole.
    EXPECT_EQ(pack.err, "velmar-pack: " + work.Path(stub) + ": " + what +
                            ": give the uninstaller as built (VelmarUninstaller.exe); nothing is "
                            "written\n");
    EXPECT_FALSE(std::filesystem::exists(work.Path("copy.exe")));
  }
  // A text file read as a copy has no trailer, whatever its last four bytes say.
  const ToolRun dump = RunPacker("dump " + Quoted(work.Path("description.json")));
  EXPECT_EQ(dump.exitCode, 1);
  // The message goes on with the file's first bytes, so its start alone is compared.
  EXPECT_EQ(dump.err.rfind("velmar-pack: " + work.Path("description.json") +
                               ": not an uninstaller copy: no trailer (it is not a Windows "
                               "program: it starts with",
                           0),
            0u)
      << dump.err;
  // A failed dump leaves stdout empty, so whoever reads it gets no half result.
  EXPECT_EQ(dump.out, "");
}

}  // namespace
