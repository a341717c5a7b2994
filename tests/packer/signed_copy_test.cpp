// Signed copies: the certificate table after the trailer, the padding before it, security
// directories that name no table at the end, and pack and dump on signed files, with a
// signature made by osslsigncode under a certificate made for the test.
#include <cstdlib>

#include <gtest/gtest.h>

#include "block/block_format.h"
#include "block/signed_file.h"
#include "block/stored_block.h"
#include "signed_copies.h"
#include "test_support.h"
#include "tool_run.h"

namespace {

// Keeps a path with spaces one word for the shell; a single quote inside the path would end the
// word.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// A raw string, so the doubled backslashes are JSON's: the file named is C:\App\a.txt. The
// osslsigncode test looks for Signed App in the dump.
const char* const kDescription = R"({"application": "Signed App", "noWarn": ["no-interface"],
                                     "files": ["C:\\App\\a.txt"],
                                     "directories": ["C:\\App"]})";

TEST(SignedCopy, ReadEndsAtTheTrailerBeforeThePaddingOrAtTheEndForDamagedDirectories) {
  for (const SignedCase& row : SignedCases()) {
    SCOPED_TRACE(row.name);
    std::string stored, error;
    const bool read = ReadStoredBlock(row.bytes, stored, error);
    // Holds for the damaged directories too, some of which lead past the end of the file: the end
    // of the copy must stay inside the bytes.
    EXPECT_LE(CopyEnd(row.bytes), row.bytes.size());
    if (row.storedBlock.empty()) {
      EXPECT_FALSE(read) << stored.size() << " bytes read";
    } else {
      ASSERT_TRUE(read) << error;
      EXPECT_EQ(stored, row.storedBlock);
    }
  }
}

TEST(SignedCopy, PackPadsBeforeTheBlockToAMultipleOf8) {
  const std::string stub = SmallProgram();
  // Stub and block both grow with extra. For extra 3 they are 1027 and 13 bytes, with the trailer
  // 1044, and 4 zero bytes bring the copy to 1048.
  for (size_t extra = 0; extra < 8; ++extra) {
    const std::string stored(extra + 10, 'b');
    SCOPED_TRACE(stored.size());
    const std::string copy = AppendStoredBlock(stub + std::string(extra, 'x'), stored);
    EXPECT_EQ(copy.size() % 8, 0u);
    std::string read, error;
    ASSERT_TRUE(ReadStoredBlock(copy, read, error)) << error;
    EXPECT_EQ(read, stored);
    // What is left after the stub, the extra bytes, the block and the 4-byte trailer. The next
    // line finds it directly behind the extra bytes, in front of the block.
    const size_t padding = copy.size() - stub.size() - extra - stored.size() - 4;
    EXPECT_EQ(copy.substr(stub.size() + extra, padding), std::string(padding, '\0'));
    // Signing such a copy adds no padding: the trailer stays the last bytes before the table.
    const std::string signedCopy = Signed(copy);
    ASSERT_TRUE(ReadStoredBlock(signedCopy, read, error)) << error;
    EXPECT_EQ(read, stored);
  }
}

TEST(SignedCopy, RemoveSignatureTakesTheTableOffAndClearsTheDirectory) {
  const std::string program = SmallProgram();
  std::string signedProgram = Signed(program + "odd");
  ASSERT_TRUE(RemoveSignature(signedProgram));
  // The 1027 bytes were padded to 1032 for the table. RemoveSignature cuts the table off and
  // leaves the 5 zero bytes; program has a zero directory, so the comparison also shows that the
  // directory is cleared.
  std::string expected = program + "odd" + std::string(5, '\0');
  EXPECT_EQ(signedProgram, expected);
  // Without a signature the call returns false and changes nothing.
  EXPECT_FALSE(RemoveSignature(signedProgram));
  EXPECT_EQ(signedProgram, expected);
}

TEST(SignedCopy, PackTakesTheSignatureOffAStubAndRefusesAPackedCopy) {
  ScratchFolder work;
  work.Write("description.json", kDescription);
  // The stub's length is a multiple of 512, so signing puts no padding before the table, and the
  // packed copy can start with the unsigned stub byte for byte.
  work.Write("signed-stub.exe", Signed(UninstallerStub()));
  ToolRun pack = RunPacker("pack " + Quoted(work.Path("description.json")) + " " +
                           Quoted(work.Path("signed-stub.exe")) + " " +
                           Quoted(work.Path("copy.exe")));
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  EXPECT_NE(pack.err.find(work.Path("signed-stub.exe") +
                          ": warning[signed-stub]: the stub is signed; its signature is taken "
                          "off"),
            std::string::npos)
      << pack.err;
  EXPECT_NE(pack.err.find("sign " + work.Path("copy.exe") + " again"), std::string::npos);
  const std::string copy = work.Read("copy.exe");
  CertificateTable table;
  EXPECT_FALSE(FindCertificateTable(copy, table));
  EXPECT_EQ(copy.substr(kSecurityDirectoryAt, 8), std::string(8, '\0'));
  EXPECT_EQ(copy.compare(0, UninstallerStub().size(), UninstallerStub()), 0)
      << "the program stays as it was unsigned";
  EXPECT_EQ(RunPacker("dump " + Quoted(work.Path("copy.exe"))).exitCode, 0);
  // A signed stub has a table but no block, and dump must not take one for the other.
  const ToolRun plainDump = RunPacker("dump " + Quoted(work.Path("signed-stub.exe")));
  EXPECT_EQ(plainDump.exitCode, 1);
  EXPECT_NE(plainDump.err.find("no uninstallation information is appended"), std::string::npos)
      << plainDump.err;

  // A packed copy, signed or not, as the stub: the second block would stack onto the first.
  work.Write("signed-copy.exe", Signed(copy));
  for (const char* stub : {"copy.exe", "signed-copy.exe"}) {
    SCOPED_TRACE(stub);
    pack = RunPacker("pack " + Quoted(work.Path("description.json")) + " " +
                     Quoted(work.Path(stub)) + " " + Quoted(work.Path("again.exe")));
    EXPECT_EQ(pack.exitCode, 1);
    // The whole of stderr is compared, so for signed-copy.exe no signed-stub warning may come
    // before the refusal.
    EXPECT_EQ(pack.err, "velmar-pack: " + work.Path(stub) +
                            ": it already carries uninstallation information (a packed copy, "
                            "not the uninstaller as built); nothing is written\n");
    EXPECT_FALSE(std::filesystem::exists(work.Path("again.exe")));
  }
}

TEST(SignedCopy, DumpReadsACopySignedByOsslsigncode) {
  ScratchFolder work;
  work.Write("description.json", kDescription);
  work.Write("stub.exe", UninstallerStub());
  ToolRun pack = RunPacker("pack " + Quoted(work.Path("description.json")) + " " +
                           Quoted(work.Path("stub.exe")) + " " + Quoted(work.Path("copy.exe")));
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  // Key, certificate, log and verify output get relative names in the scratch folder. The test
  // needs openssl and osslsigncode on the PATH.
  const std::string in = "cd " + Quoted(work.Path("")) + " && ";
  // The && hands a failure of either tool on as a non-zero status, and the second tool appends to
  // log, so that both outputs are there to print.
  ASSERT_EQ(std::system((in + "openssl req -x509 -newkey rsa:2048 -nodes -keyout k.pem -out "
                              "c.pem -days 2 -subj /CN=test >log 2>&1 && osslsigncode sign "
                              "-certs c.pem -key k.pem -h sha256 -in copy.exe -out signed.exe "
                              ">>log 2>&1")
                             .c_str()),
            0)
      << work.Read("log");
  // With the test's own certificate as the trusted root, "ok" says that the digest matches
  // the file and the signature over it verifies.
  std::system((in + "osslsigncode verify -CAfile c.pem signed.exe >verify 2>&1").c_str());
  // The result is judged by the text; the command's exit status is not used.
  EXPECT_NE(work.Read("verify").find("Signature verification: ok"), std::string::npos)
      << work.Read("verify");

  const std::string signedCopy = work.Read("signed.exe");
  CertificateTable table;
  ASSERT_TRUE(FindCertificateTable(signedCopy, table));
  // pack writes a length that is a multiple of 8, so the table starts where copy.exe ended.
  EXPECT_EQ(table.offset, work.Read("copy.exe").size()) << "signing added no padding";
  const ToolRun dump = RunPacker("dump " + Quoted(work.Path("signed.exe")));
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  EXPECT_NE(dump.out.find(", certificate table " + std::to_string(table.size) + " bytes at " +
                          std::to_string(table.offset)),
            std::string::npos)
      << dump.out;
  EXPECT_NE(dump.out.find("Signed App"), std::string::npos) << dump.out;
  const ToolRun json = RunPacker("dump --json " + Quoted(work.Path("signed.exe")));
  EXPECT_EQ(json.exitCode, 0) << json.err;
}

}  // namespace
