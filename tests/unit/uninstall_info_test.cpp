#include "info/uninstall_info.h"

#include <gtest/gtest.h>

#include <string>

#include "info/section_lines.h"
#include "block/stored_block.h"
#include "signed_copies.h"
#include "support/scratch_dir.h"

#include "support/byte_string_helpers.h"

namespace {

// Wrapping adds ten bytes, the step, the base and eight lane sums, so 10 payload bytes become 20.
TEST(Layer, StepAndBaseZeroLeavePayloadAndSumPlainly) {
  ByteString block = Make("abcdefghij");
  WrapLayer(block, 0, 0);
  ASSERT_EQ(block.Length(), 20u);
  EXPECT_EQ(Bytes(block).substr(0, 12), std::string("abcdefghij\0\0", 12));
  // Lane j sums the bytes at positions j, j + 8, ... below the sums themselves.
  const std::string sums = Bytes(block).substr(12);
  // Lane 0 covers positions 0 and 8: 97 + 105 = 202.
  EXPECT_EQ(static_cast<uint8_t>(sums[0]), static_cast<uint8_t>('a' + 'i'));
  EXPECT_EQ(static_cast<uint8_t>(sums[1]), static_cast<uint8_t>('b' + 'j'));
  // Lane 2 also covers position 10, the step byte, which adds nothing here because it is 0.
  EXPECT_EQ(static_cast<uint8_t>(sums[2]), static_cast<uint8_t>('c'));
  EXPECT_TRUE(UnwrapLayer(block));
  EXPECT_EQ(Bytes(block), "abcdefghij");
}

TEST(Layer, ScramblesWithBasePlusPositionTimesStep) {
  ByteString block = Make(std::string(3, '\0'));
  // Step 3 and base 250 give 253, then 256 and 259, which wrap to 0 and 3. The step and the base
  // follow unscrambled, as 03 FA.
  WrapLayer(block, 3, 250);
  // byte i is stored as plain + base + (i + 1) * step, modulo 256
  EXPECT_EQ(Bytes(block).substr(0, 5), std::string("\xFD\x00\x03\x03\xFA", 5));
  EXPECT_TRUE(UnwrapLayer(block));
  EXPECT_EQ(Bytes(block), std::string(3, '\0'));
}

TEST(Layer, TenByteLayerUnwrapsToEmpty) {
  // Lanes 0 and 1 hold the step and base bytes, lanes 2 to 7 must be 0.
  ByteString empty;
  EXPECT_FALSE(UnwrapLayer(empty));
  ByteString good = Make(std::string("\x07\x09\x07\x09\0\0\0\0\0\0", 10));
  EXPECT_TRUE(UnwrapLayer(good));
  EXPECT_EQ(good.Length(), 0u);
  // A wrong sum makes the unwrap fail, yet the ten bytes are taken off all the same. Only the
  // return value tells this block from the good one.
  ByteString bad = Make(std::string("\x07\x09\x07\x09\0\0\0\0\0\x01", 10));
  EXPECT_FALSE(UnwrapLayer(bad));
  EXPECT_EQ(bad.Length(), 0u);
  // Nine bytes cannot hold a step, a base and eight sums, so the block is refused before anything
  // is cut off.
  ByteString short9 = Make(std::string(9, '\0'));
  EXPECT_FALSE(UnwrapLayer(short9));
  EXPECT_EQ(short9.Length(), 9u);
}

TEST(Layer, AnyChangedByteBeforeTheSumsFailsTheOuterLayer) {
  ByteString plain = Make("\\\x01" "payload bytes for two layers");
  ByteString stored(plain);
  WrapLayer(stored, 0x3B, 0xA7);
  WrapLayer(stored, 0x71, 0x1D);
  // The loop stops before the last eight bytes, which are the outer sums. Flipping 0x40 moves a
  // byte by 64 modulo 256, so the change cannot cancel out in its lane. Each round works on a copy
  // and leaves stored whole for the two unwraps below.
  for (uint32_t i = 0; i + 8 < stored.Length(); ++i) {
    SCOPED_TRACE(i);
    ByteString changed(stored);
    changed.MutableData()[i] ^= 0x40;
    EXPECT_FALSE(UnwrapLayer(changed));
  }
  // UnwrapLayer takes no key, it reads step and base from the block's own tail. The layers come
  // off in reverse: 0x71 and 0x1D first, then 0x3B and 0xA7.
  EXPECT_TRUE(UnwrapLayer(stored));
  EXPECT_TRUE(UnwrapLayer(stored));
  EXPECT_TRUE(stored.Equals(plain, true));
}

TEST(Layer, SameBytesAsThePackersLayer) {
  // Two independent writers of the format must agree byte for byte.
  const std::string payloads[] = {"", "x", "\\\x01" + std::string(300, '\xA5'), "0123456789abcdef"};
  for (const std::string& payload : payloads) {
    // The high byte is the step and the low byte the base, so 0x0180 means step 1, base 0x80. In
    // the 302-byte payload position times step then passes 256, and both writers must wrap it
    // alike.
    for (int key : {0x0000, 0x3BA7, 0xFFFF, 0x0180}) {
      SCOPED_TRACE(std::to_string(payload.size()) + " bytes, key " + std::to_string(key));
      ByteString block = Make(payload);
      WrapLayer(block, static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key));
      EXPECT_EQ(Bytes(block),
                ::WrapLayer(payload, static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)));
    }
  }
}

TEST(ReadUninstallInfo, FindsTheStoredBlockThroughTheTrailer) {
  ScratchDir dir("read_info");
  const std::string image = "MZ-image-bytes";
  const std::string stored = "stored block";
  // The trailer is the block's offset in four little-endian bytes. Here it is 14, the length of
  // the image, which fits the first byte.
  const uint32_t offset = static_cast<uint32_t>(image.size());
  std::string trailer{static_cast<char>(offset), 0, 0, 0};
  const std::string good = dir.Write("good.exe", image + stored + trailer);
  ByteString block;
  EXPECT_EQ(ReadUninstallInfo(good.c_str(), block), ReadOk);
  EXPECT_EQ(Bytes(block), stored);

  // The file has 14 + 12 + 4 = 30 bytes, so the trailer starts at 26 and the block runs from its
  // offset up to there. Offset 26 leaves 0 bytes and 27 lies past the end. For 0xFFFFFFF0 a 32-bit
  // subtraction would wrap to 42 and look like a valid positive length.
  const uint32_t total = static_cast<uint32_t>(image.size() + stored.size() + 4);
  struct Case {
    const char* name;
    uint32_t offset;
    ReadOutcome outcome;
    std::string blockBytes;
  };
  const Case cases[] = {
      {"offset of the trailer itself: empty block", total - 4, ReadOk, ""},
      {"offset beyond the trailer", total - 3, ReadCannotAllocate, "kept"},
      {"offset far beyond the file", 0xFFFFFFF0u, ReadCannotAllocate, "kept"},
      {"offset 0: the whole file before the trailer", 0, ReadOk, image + stored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string t{static_cast<char>(c.offset), static_cast<char>(c.offset >> 8),
                  static_cast<char>(c.offset >> 16), static_cast<char>(c.offset >> 24)};
    const std::string path = dir.Write("case.exe", image + stored + t);
    // The preset text shows that a refused offset leaves the caller's block as it was.
    ByteString read("kept");
    EXPECT_EQ(ReadUninstallInfo(path.c_str(), read), c.outcome);
    EXPECT_EQ(Bytes(read), c.blockBytes);
  }
  // Two bytes cannot hold the trailer, which gives the same outcome as a bad offset.
  const std::string tiny = dir.Write("tiny.exe", "ab");
  EXPECT_EQ(ReadUninstallInfo(tiny.c_str(), block), ReadCannotAllocate);
  EXPECT_EQ(ReadUninstallInfo(dir.Path("missing.exe").c_str(), block), ReadCannotOpen);
}

// The same copies as the packer's reader takes them: signed ones end before the padding and the
// certificate table; with a directory that names no table at the end, the block is looked for
// at the very end, and no directory makes the reader leave the file.
TEST(ReadUninstallInfo, SignedCopiesEndAtTheirTrailerAsForThePacker) {
  ScratchDir dir("read_signed");
  for (const SignedCase& row : SignedCases()) {
    SCOPED_TRACE(row.name);
    const std::string path = dir.Write("case.exe", row.bytes);
    ByteString block;
    const ReadOutcome outcome = ReadUninstallInfo(path.c_str(), block);
    std::string packers, error;
    const bool packerRead = ReadStoredBlock(row.bytes, packers, error);
    if (row.storedBlock.empty()) {
      EXPECT_EQ(outcome, ReadCannotAllocate);
      EXPECT_FALSE(packerRead);
    } else {
      EXPECT_EQ(outcome, ReadOk);
      EXPECT_EQ(Bytes(block), row.storedBlock);
      EXPECT_EQ(packers, row.storedBlock) << error;
    }
  }
}

TEST(InterfaceBundle, TakenOffTheFrontWhenMarked) {
  // The marker is a backslash and a byte 1, followed by the length and the bundle itself. Taking
  // the bundle removes all three, so the block then starts with the name line.
  ByteString block = Make("\\\x01" + BE32(3) + "XYZ" + "App\r\n");
  ByteString bundle;
  bool overruns = true;
  EXPECT_TRUE(TakeInterfaceBundle(block, bundle, overruns));
  EXPECT_FALSE(overruns);
  EXPECT_EQ(Bytes(bundle), "XYZ");
  EXPECT_EQ(Bytes(block), "App\r\n");

  // The bundle still holds XYZ from the call above, so its length of 0 shows that an unmarked
  // block empties it.
  ByteString unmarked = Make("App\r\nShared:\r\n");
  EXPECT_FALSE(TakeInterfaceBundle(unmarked, bundle, overruns));
  EXPECT_EQ(Bytes(unmarked), "App\r\nShared:\r\n");
  EXPECT_EQ(bundle.Length(), 0u);

  // These are a length of 6 with 3 bytes left, a length cut off after one byte, and one that wraps
  // when added to its offset: 6 + 0xFFFFFFFF is 5 in 32 bits. The marker is there, so the call
  // still returns true and reports the damage through overruns.
  for (const std::string& bad : {"\\\x01" + BE32(6) + "XYZ", std::string("\\\x01\x00", 3),
                                 "\\\x01" + BE32(0xFFFFFFFF) + "XYZ"}) {
    ByteString overrunning = Make(bad);
    EXPECT_TRUE(TakeInterfaceBundle(overrunning, bundle, overruns));
    EXPECT_TRUE(overruns);
    EXPECT_EQ(bundle.Length(), 0u);
  }
}

TEST(InterfaceBundle, ThreeLengthPrefixedBlocks) {
  // Nothing in the bundle names its blocks. Their order tells them apart, so a block is found by
  // stepping over the lengths before it.
  const ByteString bundle = Make(BE32(2) + "LL" + BE32(3) + "TTT" + BE32(1) + "I");
  ByteString out;
  BundleBlock(bundle, LanguageBlock, out);
  EXPECT_EQ(Bytes(out), "LL");
  BundleBlock(bundle, TemplateBlock, out);
  EXPECT_EQ(Bytes(out), "TTT");
  BundleBlock(bundle, ImagesBlock, out);
  EXPECT_EQ(Bytes(out), "I");

  // A length that runs past the bundle yields nothing, for it and for what follows it.
  const ByteString overrun = Make(BE32(2) + "LL" + BE32(30) + "TTT" + BE32(1) + "I");
  // The second block claims 30 bytes where 8 are left. The first one stays readable, but the place
  // of the third depends on the broken length.
  BundleBlock(overrun, LanguageBlock, out);
  EXPECT_EQ(Bytes(out), "LL");
  BundleBlock(overrun, TemplateBlock, out);
  EXPECT_EQ(out.Length(), 0u);
  BundleBlock(overrun, ImagesBlock, out);
  EXPECT_EQ(out.Length(), 0u);
  const ByteString onlyLanguage = Make(BE32(2) + "LL");
  BundleBlock(onlyLanguage, ImagesBlock, out);
  EXPECT_EQ(out.Length(), 0u);
}

TEST(NameLine, StringsSplitAtNul) {
  struct Case {
    std::string line;
    const char* application;
    const char* selector;
    const char* command;
    bool runs;
  };
  // The literals are split after \0 because a digit right behind it would join the octal escape:
  // "App\01" ends in a byte 1. The explicit lengths keep the NULs, as in 4 + 2 + 12 + 2 = 20. The
  // command runs for selectors 0 and 1, not for 100, 101 or an empty selector, nor when it is
  // empty itself.
  const Case cases[] = {
      {"Only App\r\nShared:", "Only App", "", "", false},
      {std::string("App\0" "1\0" "C:\\CHECK.EXE\r\n", 20), "App", "1", "C:\\CHECK.EXE", true},
      {std::string("App\0" "0\0" "C:\\CHECK.EXE\0extra\r\n", 26), "App", "0", "C:\\CHECK.EXE",
       true},
      {std::string("App\0" "100\0" "C:\\CHECK.EXE", 20), "App", "100", "C:\\CHECK.EXE", false},
      {std::string("App\0" "101\0" "C:\\CHECK.EXE", 20), "App", "101", "C:\\CHECK.EXE", false},
      {std::string("App\0" "1\0\r\n", 8), "App", "1", "", false},
      {std::string("App\0" "\0" "C:\\CHECK.EXE", 17), "App", "", "C:\\CHECK.EXE", false},
      {"", "", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.application + std::string(" / ") + c.selector);
    ByteString nameLine;
    ReadNameLine(Make(c.line), nameLine);
    NameLineParts parts;
    SplitNameLine(nameLine, parts);
    EXPECT_EQ(Bytes(parts.applicationName), c.application);
    EXPECT_EQ(Bytes(parts.runSelector), c.selector);
    EXPECT_EQ(Bytes(parts.preUninstallCommand), c.command);
    EXPECT_EQ(WantsPreUninstallCommand(parts), c.runs);
  }
}

TEST(Sections, SplitAtTheFiveHeaders) {
  // The line between the name and the first header belongs to no section. No header follows
  // Registry, so it takes the rest as raw bytes, NULs included.
  const ByteString text = Make(
      "App\r\nignored\r\nShared:\r\nS1\r\nBackups:\r\nB1\r\nFiles:\r\nF1\r\nF2\r\n"
      "Directories:\r\nD1\r\nRegistry:\r\n" + std::string(8, '\0'));
  UninstallSections sections;
  SplitUninstallInfo(text, sections);
  EXPECT_EQ(Bytes(sections.shared), "S1\r\n");
  EXPECT_EQ(Bytes(sections.backups), "B1\r\n");
  EXPECT_EQ(Bytes(sections.files), "F1\r\nF2\r\n");
  EXPECT_EQ(Bytes(sections.directories), "D1\r\n");
  EXPECT_EQ(Bytes(sections.registry), std::string(8, '\0'));

  // The sections read the block's bytes in place: each block below lives while they do.
  ByteString block;
  // From a missing header on, nothing is trusted; the section before it ends at the header
  // that stands there instead.
  SplitUninstallInfo(block = Make("App\r\nShared:\r\nS1\r\nFiles:\r\nF1\r\nDirectories:\r\nRegistry:\r\nR"),
                     sections);
  EXPECT_EQ(Bytes(sections.shared), "S1\r\n");
  EXPECT_EQ(sections.backups.Length(), 0u);
  EXPECT_EQ(sections.files.Length(), 0u);
  EXPECT_EQ(sections.registry.Length(), 0u);
  // The headers are searched after the name line, so a name ending with "Shared:" stays a
  // name; inside the sections a header's bytes count wherever they stand, also at the end of
  // a last line that has no CR LF of its own.
  SplitUninstallInfo(block = Make("App Shared:\r\nShared:\r\nC:\\s.dll\r\nBackups:\r\nFiles:\r\n"
                          "C:\\lastDirectories:\r\nD\r\nRegistry:\r\nR"),
                     sections);
  EXPECT_EQ(Bytes(sections.shared), "C:\\s.dll\r\n");
  EXPECT_EQ(Bytes(sections.files), "C:\\last");
  EXPECT_EQ(Bytes(sections.directories), "D\r\n");
  EXPECT_EQ(Bytes(sections.registry), "R");
  // A header out of order ends the reading: its section and every later one stay empty, and
  // no section takes the lines of another.
  struct OutOfOrder {
    const char* why;
    std::string text;
    std::string shared, backups, files, directories, registry;
  };
  const OutOfOrder outOfOrder[] = {
      {"Files before Backups",
       "App\r\nShared:\r\nS1\r\nFiles:\r\nC:\\f\r\nBackups:\r\nB1\r\nDirectories:\r\n"
       "Registry:\r\nR",
       "S1\r\n", "", "", "", ""},
      {"Registry before Directories",
       "App\r\nShared:\r\nBackups:\r\nFiles:\r\nC:\\f\r\nRegistry:\r\nR\r\n"
       "Directories:\r\nC:\\d\r\n",
       "", "", "C:\\f\r\n", "", ""},
      {"Shared repeated inside Files",
       "App\r\nShared:\r\nBackups:\r\nFiles:\r\nC:\\f\r\nShared:\r\nX\r\n"
       "Directories:\r\nRegistry:\r\nR",
       "", "", "C:\\f\r\n", "", ""},
  };
  for (const OutOfOrder& c : outOfOrder) {
    SCOPED_TRACE(c.why);
    // Assigning to block keeps the text alive for the checks below. A bare Make(...) would be
    // destroyed at the end of this statement while the sections still read from it.
    SplitUninstallInfo(block = Make(c.text), sections);
    EXPECT_EQ(Bytes(sections.shared), c.shared);
    EXPECT_EQ(Bytes(sections.backups), c.backups);
    EXPECT_EQ(Bytes(sections.files), c.files);
    EXPECT_EQ(Bytes(sections.directories), c.directories);
    EXPECT_EQ(Bytes(sections.registry), c.registry);
  }
  // Headers must match exactly, CR LF and letter case included.
  SplitUninstallInfo(block = Make("App\r\nshared:\r\nS1\r\n"), sections);
  EXPECT_EQ(sections.shared.Length(), 0u);
}

TEST(Sections, LineLoopSkipsShortLinesWhereAsked) {
  // The five lines are a path, an empty line, one of two characters, one with a NUL inside and a
  // last one without CR LF. With the final argument true the second and third are skipped, and the
  // fourth is cut at its NUL.
  const ByteString files = Make(std::string("C:\\a.txt\r\n\r\nab\r\nC:\\b\0hidden\r\nC:\\last", 36));
  int32_t cursor = 0;
  ByteString line;
  std::vector<std::string> seen;
  while (NextSectionLine(files, cursor, line, true)) seen.push_back(Bytes(line));
  EXPECT_EQ(seen, (std::vector<std::string>{"C:\\a.txt", "C:\\b", "C:\\last"}));
  // The cursor carries the position from call to call, so a second pass has to start it at 0
  // again.
  cursor = 0;
  seen.clear();
  while (NextSectionLine(files, cursor, line, false)) seen.push_back(Bytes(line));
  EXPECT_EQ(seen.size(), 5u);
  // When only short lines are left, the skipping runs to the end and returns false instead of
  // handing one out.
  const ByteString onlyCrLf = Make("\r\n");
  cursor = 0;
  EXPECT_FALSE(NextSectionLine(onlyCrLf, cursor, line, true));
}

TEST(SectionLines, SharedSuffix) {
  struct Case {
    const char* line;
    const char* path;
    bool comServer;
  };
  // The path ends at the first bar, and the whole rest must be CTRL in either letter case, so
  // "CTRL|x" does not count.
  const Case cases[] = {
      {"C:\\WIN\\SYSTEM\\X.OCX|ctrl", "C:\\WIN\\SYSTEM\\X.OCX", true},
      {"C:\\WIN\\SYSTEM\\X.OCX|CTRL", "C:\\WIN\\SYSTEM\\X.OCX", true},
      {"C:\\WIN\\SYSTEM\\X.DLL|OTHER", "C:\\WIN\\SYSTEM\\X.DLL", false},
      {"C:\\WIN\\SYSTEM\\X.DLL|CTRL|x", "C:\\WIN\\SYSTEM\\X.DLL", false},
      {"C:\\WIN\\SYSTEM\\X.DLL", "C:\\WIN\\SYSTEM\\X.DLL", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ByteString path;
    // Starting from the opposite value proves that ReadSharedLine sets the flag in both cases.
    bool comServer = !c.comServer;
    ReadSharedLine(ByteString(c.line), path, comServer);
    EXPECT_EQ(Bytes(path), c.path);
    EXPECT_EQ(comServer, c.comServer);
  }
}

TEST(SectionLines, BackupFieldsAndNumbers) {
  BackupLine backup;
  // The numbers fill 32 bits, so -1 is read as 0xFFFFFFFF. The last field skips its leading space
  // and stops at the letter, which leaves 12.
  ReadBackupLine(ByteString("C:\\B\\x.dll\tC:\\T\\x.dll\t65536\t4294967295\t-1\t 12abc"), backup);
  EXPECT_EQ(Bytes(backup.backupPath), "C:\\B\\x.dll");
  EXPECT_EQ(Bytes(backup.targetPath), "C:\\T\\x.dll");
  EXPECT_EQ(backup.versionMS, 65536u);
  EXPECT_EQ(backup.versionLS, 0xFFFFFFFFu);
  EXPECT_EQ(backup.timeHigh, 0xFFFFFFFFu);
  EXPECT_EQ(backup.timeLow, 12u);

  // Fewer than five TABs: from the first missing one on, every field is the rest of the line.
  ReadBackupLine(ByteString("C:\\B\\x.dll\t7"), backup);
  EXPECT_EQ(Bytes(backup.backupPath), "C:\\B\\x.dll");
  EXPECT_EQ(Bytes(backup.targetPath), "7");
  EXPECT_EQ(backup.versionMS, 7u);
  EXPECT_EQ(backup.timeLow, 7u);

  struct Number {
    const char* text;
    uint32_t value;
  };
  // Values wrap modulo 2^32: 4294967296 gives 0 and -2 gives 0xFFFFFFFE. Leading white space and
  // one sign are accepted, and reading stops at the first character that is no digit. In "+-3"
  // that is the second sign, so the result is 0.
  const Number numbers[] = {{"0", 0},          {"  +42", 42},          {"-2", 0xFFFFFFFE},
                            {"abc", 0},        {"", 0},                {"4294967296", 0},
                            {"\t\r\n 9x1", 9}, {"-", 0},               {"+-3", 0}};
  for (const Number& n : numbers) {
    SCOPED_TRACE(n.text);
    EXPECT_EQ(ReadDecimal(ByteString(n.text)), n.value);
  }
}

}  // namespace
