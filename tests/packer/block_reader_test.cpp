// Reading copies and plain blocks back: round trips, damaged copies, and blocks that the
// uninstaller accepts although this packer would not have written them.
#include <functional>

#include <gtest/gtest.h>

#include "block/block_reader.h"
#include "block/block_writer.h"
#include "block/stored_block.h"
#include "odd_blocks.h"
#include "test_support.h"

using namespace std::string_literals;

namespace {

// Builds copies and plain blocks, some intact, some damaged and some merely odd, and checks what
// comes back from reading them. A copy takes two steps: ReadUninstallerCopy undoes the outer and
// then the inner layer, and ParsePlainBlock turns the plain block into an Installation. Given a
// list for notes, ParsePlainBlock accepts odd blocks and remarks on them; without one it refuses
// them. The expected messages contain lengths and offsets counted from the test data, so changing
// a string, such as this stub of 15 bytes, changes them too.
const std::string kStub = "MZ stub bytes\x00\xff"s;

TEST(ReadBack, CopyGivesBackTheInstallationItWasBuiltFrom) {
  for (const NamedInstallation& sample : SampleInstallations()) {
    SCOPED_TRACE(sample.name);
    const std::string copy = BuildUninstallerCopy(kStub, sample.installation);
    std::string plain, error;
    // One record collects the layer keys from the first call and the contents from the second, and
    // is then compared as a whole.
    Installation read;
    ASSERT_TRUE(ReadUninstallerCopy(copy, plain, read.innerLayer, read.outerLayer, error)) << error;
    // Compared before parsing, so that a failure in the layers is not mistaken for one in the
    // parser.
    EXPECT_EQ(plain, BuildPlainBlock(sample.installation));
    ASSERT_TRUE(ParsePlainBlock(plain, read, error)) << error;
    EXPECT_TRUE(read == sample.installation);
  }
}

TEST(ReadBack, DamagedCopiesAreRefusedWithTheReason) {
  Installation installation;
  installation.applicationName = "App";
  const std::string copy = BuildUninstallerCopy(kStub, installation);
  const std::string plain = BuildPlainBlock(installation);
  std::string flipped = copy;
  flipped[copy.size() - 4 - 10 - 1] ^= 0x40;  // the last byte before the outer layer's fields
  const struct {
    const char* why;
    std::string bytes, message;
  } cases[] = {
      {"no trailer", "MZ\x00"s, "the file is 3 bytes long, too short for the 4-byte trailer"},
      {"offset beyond the file", "MZMZ\x64\x00\x00\x00"s,
       "the trailer gives the offset 100 for the stored block, but the trailer itself starts "
       "at 4"},
      {"offset with the top bit set", kStub + "\x00\x00\x00\x80"s,
       "the trailer gives the offset 2147483648 for the stored block, but the trailer itself "
       "starts at 15"},
      {"stored block too short for a layer", AppendStoredBlock(kStub, "12345"),
       "the outer layer is 5 bytes long, shorter than the 10 bytes of a layer's own fields"},
      {"empty stored block", AppendStoredBlock(kStub, ""),
       "the outer layer is 0 bytes long, shorter than the 10 bytes of a layer's own fields"},
      {"changed byte", flipped,
       "the outer layer's lane sums do not match its bytes: the block is damaged"},
      {"inner layer damaged under a sound outer one",
       [&] {
         std::string inner = WrapLayer(plain, 9, 9);
         inner[0] ^= 1;
         return AppendStoredBlock(kStub, WrapLayer(inner, 1, 1));
       }(),
       "the inner layer's lane sums do not match its bytes: the block is damaged"},
      {"inner layer too short", AppendStoredBlock(kStub, WrapLayer("tiny", 1, 1)),
       "the inner layer is 4 bytes long, shorter than the 10 bytes of a layer's own fields"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.why);
    std::string plainRead, error;
    LayerKey inner, outer;
    EXPECT_FALSE(ReadUninstallerCopy(row.bytes, plainRead, inner, outer, error));
    EXPECT_EQ(error, row.message);
  }
}

TEST(ParseBlock, BlocksThatCannotBeReadAreErrorsInBothModes) {
  // The Registry section starts at offset 55 in these text blocks, and its counts take 4 bytes,
  // highest byte first. An empty root takes 8 bytes, so of 31 zeros three roots use 24 and the
  // value count of HKEY_USERS 4. Its subkey count would start at 55 + 28 = 83, where only 3 bytes
  // are left.
  const struct {
    const char* why;
    std::string block, message;
  } cases[] = {
      {"one byte", "A", "the block is 1 bytes long, too short to hold anything"},
      {"registry record cut short", TextBlock("A", "", "", "", "", std::string(31, '\0')),
       "the subkey count of the registry record \"HKEY_USERS\" at offset 83 is cut off by the end "
       "of the Registry section"},
      {"registry name without NUL",
       TextBlock("A", "", "", "", "", "\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x01Soft"s),
       "a subkey name in the registry record \"HKEY_CLASSES_ROOT\" at offset 67 has no NUL before "
       "the end of the Registry section"},
      {"count far beyond the bytes",
       TextBlock("A", "", "", "", "", "\xff\xff\xff\xff" "V\x00\x00\x00\x00\x01"s),
       "a value name in the registry record \"HKEY_CLASSES_ROOT\" at offset 65 has no NUL before "
       "the end of the Registry section"},
      {"bundle longer than the block", "\\\x01\x00\x00\x01\x00" "A\r\n"s,
       "the interface bundle's length 256 at offset 2 runs past the end of the block, which "
       "has 3 bytes after the bundle's header"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.why);
    // Asking for notes makes the reader lenient about odd blocks, but not about these: both modes
    // must give the same error.
    for (const bool withNotes : {false, true}) {
      Installation read;
      std::string error;
      std::vector<std::string> notes;
      EXPECT_FALSE(ParsePlainBlock(row.block, read, error, withNotes ? &notes : nullptr));
      EXPECT_EQ(error, row.message);
    }
  }
}

// The reader recurses once per level: the depth a registry allows bounds it, and the writer
// keeps to the same bound.
TEST(ParseBlock, RegistryNestingStopsAtTheRegistrysOwnLimit) {
  const auto nested = [](int levels) {
    std::string record;
    // No values, one subkey: flags 1, name "k", then the subkey's record.
    const std::string level = "\x00\x00\x00\x00" "\x00\x00\x00\x01" "\x00\x00\x00\x01" "k\x00"s;
    for (int i = 0; i < levels; ++i) record += level;
    // The first 8 zeros are the innermost key, without values or subkeys; the other 24 are the
    // three remaining roots.
    return TextBlock("A", "", "", "", "", record + std::string(8 + 24, '\0'));
  };
  Installation read;
  std::string error;
  // Both sides of the limit are tried, so a bound that is off by one fails in one of the two.
  ASSERT_TRUE(ParsePlainBlock(nested(512), read, error)) << error;
  EXPECT_FALSE(ParsePlainBlock(nested(513), read, error));
  EXPECT_NE(error.find(" nests keys deeper than 512 levels"), std::string::npos) << error;

  // Walks down to the deepest key read and hangs one more below it, so that the writer's check
  // meets the limit without a block having to be built.
  RegistryKey* key = &read.registry[ClassesRoot];
  while (!key->subkeys.empty()) key = &key->subkeys[0].key;
  key->subkeys.push_back({1, "k", {}});
  const std::string problem = FindUnwritable(read);
  EXPECT_NE(problem.find(": nests keys deeper than 512 levels, more than a registry holds"),
            std::string::npos)
      << problem;
}

// The uninstaller searches the headers after the name line, and reads such a block; other
// readers search from the block's start, so the packer writes no name line that ends so.
TEST(ParseBlock, SectionHeadersAreSearchedAfterTheNameLine) {
  const std::string block = TextBlock("AShared:", "", "", "", "", kNoRegistry);
  Installation read;
  std::string error;
  std::vector<std::string> notes;
  ASSERT_TRUE(ParsePlainBlock(block, read, error, &notes)) << error;
  EXPECT_EQ(read.applicationName, "AShared:");
  // Had the search begun at the block's start, the end of the name would have been taken for the
  // header. An empty list shows that the real one was found.
  EXPECT_TRUE(read.shared.empty());
  EXPECT_EQ(notes, std::vector<std::string>{
                       "its contents could not be written back as they are: /application: ends "
                       "with \"Shared:\", the last string of the name line; readers that search "
                       "the block for the Shared header from its start would take the end of the "
                       "name line for it"});
  // Being readable does not make a block writable: the packer refuses the very record that was
  // just read.
  EXPECT_THROW(BuildPlainBlock(read), FormatError);
}

// What was read before the damage stays in the record, for the dump to show.
TEST(ParseBlock, DamagedBlockKeepsWhatWasReadBeforeTheDamage) {
  Installation read;
  std::string error;
  std::vector<std::string> notes;
  // Starts as All, so the checks below pass only if the call itself sets it.
  BlockPart reached = BlockPart::All;
  // The registry has 6 bytes: 4 for the value count of the first root and only 2 of the 4 for its
  // subkey count. The sections before it are whole.
  const std::string block =
      TextBlock("App", "S\r\n", "", "C:\\f\r\n", "", "\x00\x00\x00\x00\x00\x00"s);
  EXPECT_FALSE(ParsePlainBlock(block, read, error, &notes, &reached));
  EXPECT_EQ(reached, BlockPart::Registry);
  EXPECT_EQ(read.applicationName, "App");
  EXPECT_EQ(read.files, std::vector<std::string>{"C:\\f"});
  EXPECT_NE(error.find("cut off by the end of the Registry section"), std::string::npos) << error;

  // The bundle's length says 256 with 3 bytes left. The format byte stands before the length, so
  // it is already in the record when reading stops.
  EXPECT_FALSE(ParsePlainBlock("\\\x07\x00\x00\x01\x00" "A\r\n"s, read, error, &notes, &reached));
  EXPECT_EQ(reached, BlockPart::Interface);
  EXPECT_EQ(read.formatByte, 7);
}

// Each row: a block the uninstaller reads without complaint, the first note it gets, and what
// the uninstaller makes of it.
TEST(ParseBlock, OddBlocksAreReadAsTheUninstallerReadsThemWithNotes) {
  for (const OddBlock& row : OddBlocks()) {
    SCOPED_TRACE(row.why);
    Installation read;
    std::string error;
    std::vector<std::string> notes;
    ASSERT_TRUE(ParsePlainBlock(row.block, read, error, &notes)) << error;
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front(), row.firstNote);
    // The count is checked as well, so a further note that nobody expected fails the row.
    EXPECT_EQ(notes.size(), row.noteCount) << testing::PrintToString(notes);
    row.check(read);

    // The same block without a list for notes: what was the first note becomes the reason for
    // refusing it.
    EXPECT_FALSE(ParsePlainBlock(row.block, read, error));
    EXPECT_EQ(error, "the block is not as this packer writes it: " + row.firstNote);
  }
}

}  // namespace
