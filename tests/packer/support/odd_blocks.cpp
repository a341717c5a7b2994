/*
 * Builds blocks that depart from the regular layout in one known way, each paired with the message
 * expected for it and with what the uninstaller still gets out of it. The text blocks are put
 * together by hand from sections and length-prefixed bundles, with a check to run on the
 * Installation read from them. The template and images blocks start from a regular block made by
 * the real builders, which is then cut, extended or given a wrong number at a computed offset. The
 * messages quote byte offsets, so a change to a helper, a sample text or the sample window moves
 * the numbers expected in many rows.
 */
#include "odd_blocks.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

// Joins the sections in the order the uninstaller looks for them. Nothing is added to the bodies,
// so each brings its own CR LF, and one without it runs straight into the next header. With the
// name "A" and empty sections the Shared body starts at 12, Backups at 22, Files at 30 and
// Registry at 55; these are the bases of the offsets in the messages.
std::string TextBlock(const std::string& nameLine, const std::string& shared,
                      const std::string& backups, const std::string& files,
                      const std::string& directories, const std::string& registry) {
  return nameLine + "\r\nShared:\r\n" + shared + "Backups:\r\n" + backups + "Files:\r\n" + files +
         "Directories:\r\n" + directories + "Registry:\r\n" + registry;
}
// Four root records of 8 zero bytes each, with nothing recorded. After the 55 bytes before it the
// block ends at 87, the offset at which the row with two extra bytes expects them.
const std::string kNoRegistry(32, '\0');

// Puts a backslash, the byte 1 and the bundle's length before the bundle, and a plain text block
// after it. The bundle therefore starts at offset 6 and the content of its first inner block at
// 10. The outer length is always right; the rows spoil only what is inside.
std::string InterfaceBlock(const std::string& bundle) {
  std::string block = "\\\x01"s;
  // Highest byte first; the cast keeps the low 8 bits of each shift, so a 12-byte bundle gets 00
  // 00 00 0C.
  for (int shift = 24; shift >= 0; shift -= 8) block += static_cast<char>(bundle.size() >> shift);
  return block + bundle + TextBlock("A", "", "", "", "", kNoRegistry);
}

// A language block of id 0x407 and no entries.
const std::string kLanguage = "\x00\x00\x00\x08" "\x00\x00\x04\x07" "\x00\x00\x00\x00"s;

// A row holds a name, the block, a message, a number and a check. The number agrees with the
// oddities in the block: the Files row with 4 has an empty line, a two-character line, a line cut
// at a NUL and a line without CR LF. The checks show that reading goes on after an oddity and
// which values survive it. Literals with NUL bytes need the s suffix, or they would end at the
// first NUL.
std::vector<OddBlock> OddBlocks() {
  return {
      {"lower-case COM server suffix", TextBlock("A", "X.OCX|ctrl\r\n", "", "", "", kNoRegistry),
       "the Shared line \"X.OCX|ctrl\" has the suffix \"|ctrl\", which the uninstaller reads as "
       "\"|CTRL\"",
       1,
       [](const Installation& i) { EXPECT_TRUE(i.shared.at(0) == (SharedFile{"X.OCX", true})); }},
      {"other Shared suffix", TextBlock("A", "X.DLL|OTHER\r\n", "", "", "", kNoRegistry),
       "the Shared line \"X.DLL|OTHER\" has the suffix \"|OTHER\", which the uninstaller cuts "
       "off and ignores",
       1,
       [](const Installation& i) { EXPECT_TRUE(i.shared.at(0) == (SharedFile{"X.DLL", false})); }},
      {"short, cut and unended lines",
       TextBlock("A", "", "", "\r\nab\r\nC:\\f\x00junk\r\nC:\\last"s, "", kNoRegistry),
       "the Files section's line 1 at offset 30, \"\", is skipped: it is 0 characters long", 4,
       [](const Installation& i) {
         // The first two lines are too short and dropped, the third ends at its NUL, and the last
         // counts although the Directories header follows it directly without CR LF.
         EXPECT_EQ(i.files, (std::vector<std::string>{"C:\\f", "C:\\last"}));
       }},
      {"numbers in other forms",
       TextBlock("A", "", "b\tt\t-1\t4294967295\t 7\tx\r\n", "", "", kNoRegistry),
       "the Backups section's entry 1 field 3, \"-1\", reads as 4294967295", 3,
       [](const Installation& i) {
         // "-1" wraps round to the largest 32-bit number, the blank before 7 is skipped, and "x"
         // has no digits and gives 0. The plain 4294967295 is not odd, which leaves three
         // oddities.
         EXPECT_TRUE(i.backups.at(0) == (Backup{"b", "t", 0xFFFFFFFF, 0xFFFFFFFF, 7, 0}));
       }},
      {"missing TABs", TextBlock("A", "", "b\tt\t5\r\n", "", "", kNoRegistry),
       "the Backups section's entry 1 \"b\\x09t\\x095\" has 2 of its 5 TABs; each missing field is "
       "read as the whole rest of the line",
       1,
       [](const Installation& i) {
         // After the second TAB only "5" is left, and all four number fields are read from that
         // same rest.
         EXPECT_TRUE(i.backups.at(0) == (Backup{"b", "t", 5, 5, 5, 5}));
       }},
      {"separator of an empty string", TextBlock("A\x00"s, "", "", "", "", kNoRegistry),
       "the name line at offset 0 keeps the separators of empty strings at its end", 1,
       [](const Installation& i) { EXPECT_EQ(i.applicationName, "A"); }},
      {"fourth string", TextBlock("A\x00" "b\x00" "c\x00" "d"s, "", "", "", "", kNoRegistry),
       "the name line at offset 0 has a NUL after its third string; the bytes after it are "
       "ignored",
       1, [](const Installation& i) { EXPECT_EQ(i.preUninstallCommand, "c"); }},
      {"bytes before the Shared header",
       "A\r\njunk\r\n" + TextBlock("", "", "", "", "", kNoRegistry).substr(2),
       "6 bytes at offset 3 between the name line and the Shared header are ignored", 1,
       [](const Installation& i) { EXPECT_EQ(i.applicationName, "A"); }},
      {"empty Registry section", TextBlock("A", "", "", "", "", ""),
       "the Registry section is empty: the uninstaller leaves the registry alone", 1,
       [](const Installation&) {}},
      {"bytes after the root records", TextBlock("A", "", "", "", "", kNoRegistry + "xy"),
       "2 bytes at offset 87 after the four root records of the Registry section are ignored", 1,
       [](const Installation&) {}},
      {"empty interface bundle",
       "\\\x01\x00\x00\x00\x00"s + TextBlock("A", "", "", "", "", kNoRegistry),
       "the interface bundle is empty: the uninstaller loads no messages and keeps the language "
       "id 1",
       1, [](const Installation& i) { EXPECT_EQ(i.languageId, 1); }},
      {"language block with only its id",
       InterfaceBlock("\x00\x00\x00\x04" "\x00\x00\x04\x09" "\x00\x00\x00\x00\x00\x00\x00\x00"s),
       "the language block at offset 10 holds no entry count: no messages are loaded", 1,
       [](const Installation& i) { EXPECT_EQ(i.languageId, 0x409); }},
      {"bytes after the images block",
       InterfaceBlock("\x00\x00\x00\x08" "\x00\x00\x04\x09\x00\x00\x00\x00"
                      "\x00\x00\x00\x00\x00\x00\x00\x00" "zz"s),
       "2 bytes at offset 26 after the images block, inside the interface bundle, are ignored", 1,
       [](const Installation& i) { EXPECT_TRUE(i.messages.empty()); }},
      // A bundle that ends after its language block, or whose inner lengths are not there:
      // the blocks from the first missing one on are empty.
      {"bundle ending after its language block", InterfaceBlock(kLanguage),
       "the interface bundle ends at offset 18, before the length of its dialog-template "
       "block: the uninstaller reads the dialog-template block and the blocks after it as empty",
       1,
       [](const Installation& i) {
         // The language block is 4 + 8 bytes and lies whole before the end of the bundle at 6 + 12
         // = 18, so its id is kept although nothing follows.
         EXPECT_EQ(i.languageId, 0x407);
         EXPECT_TRUE(i.templateBlock.empty() && i.imagesBlock.empty());
       }},
      {"template length past the bundle", InterfaceBlock(kLanguage + "\x00\x00\x00\x09" "xx"s),
       "the dialog-template block's length 9 at offset 18 runs past the end of the interface "
       "bundle: the uninstaller reads the dialog-template block and the blocks after it as "
       "empty",
       1,
       [](const Installation& i) {
         // Only 2 bytes follow the length 9. They are not taken as a shortened template; the block
         // counts as empty, and the language id before it stays.
         EXPECT_EQ(i.languageId, 0x407);
         EXPECT_TRUE(i.templateBlock.empty() && i.imagesBlock.empty());
       }},
      {"negative language length", InterfaceBlock("\xff\xff\xff\xfe" "abcd"s),
       "the language block's length -2 at offset 6 is negative: the uninstaller reads the "
       "language block and the blocks after it as empty",
       1, [](const Installation& i) { EXPECT_EQ(i.languageId, -1); }},
      {"bundle ending before the images length", InterfaceBlock(kLanguage + "\x00\x00\x00\x02" "RT"s),
       "the interface bundle ends at offset 24, before the length of its images block: the "
       "uninstaller reads the images block as empty",
       1,
       [](const Installation& i) {
         // The template's length stands at 18 and its two bytes at 22, so it is complete when the
         // bundle ends at 24. Only the images block is lost.
         EXPECT_EQ(i.templateBlock, "RT");
         EXPECT_TRUE(i.imagesBlock.empty());
       }},
      {"message text past the language block",
       InterfaceBlock("\x00\x00\x00\x10" "\x00\x00\x04\x09" "\x00\x00\x00\x02" "\x00\x00\x00\x00"
                      "\x00\x00\x00\x05" "\x00\x00\x00\x00\x00\x00\x00\x00"s),
       "the text length 5 of message entry 0 at offset 22 runs past the end of the language "
       "block: the uninstaller stops loading there, keeping the 0 messages before it",
       1,
       [](const Installation& i) {
         // The id is at 10, the count at 14 and entry 0 at 18, with its text length at 22. The
         // language block ends at 26, so none of the 5 text bytes are there and loading stops
         // before the first message.
         EXPECT_EQ(i.languageId, 0x409);
         EXPECT_TRUE(i.messages.empty());
       }},
      {"last Files line with a NUL",
       TextBlock("A", "", "", "C:\\a.txt\r\nx\x00garbage"s, "", kNoRegistry),
       "the Files section's line 2 at offset 40 is not ended by CR LF", 3,
       [](const Installation& i) { EXPECT_EQ(i.files, (std::vector<std::string>{"C:\\a.txt"})); }},
      {"last Shared line with a NUL before its suffix",
       TextBlock("A", "C:\\x.dll\x00|CTRL"s, "", "", "", kNoRegistry),
       "the Shared section's line 1 at offset 12 is not ended by CR LF", 2,
       [](const Installation& i) {
         // The line is cut at the NUL before its suffix is looked for, so the |CTRL behind it does
         // not mark the file as a COM server.
         EXPECT_TRUE(i.shared.at(0) == (SharedFile{"C:\\x.dll", false}));
       }},
      {"no Shared header", "A\r\nBackups:\r\nFiles:\r\nC:\\f\r\n",
       "the block has no \"Shared:\" section header after its name line: the uninstaller reads "
       "every section as empty",
       1, [](const Installation& i) { EXPECT_TRUE(i.files.empty()); }},
      {"Files before Backups",
       "A\r\nShared:\r\nC:\\s.dll\r\nFiles:\r\nC:\\f\r\nBackups:\r\nDirectories:\r\n"
       "C:\\d\r\nRegistry:\r\n"s + kNoRegistry,
       "the \"Files:\" header at offset 22 stands where the \"Backups:\" header belongs: the "
       "uninstaller reads the Backups section and every later one as empty",
       1,
       [](const Installation& i) {
         // The Shared section ends at the misplaced header and keeps its line. The Files and
         // Directories lines are in the block but are lost, because the search for headers follows
         // the fixed order and gives up at the first one out of place.
         EXPECT_TRUE(i.shared == (std::vector<SharedFile>{{"C:\\s.dll", false}}));
         EXPECT_TRUE(i.files.empty());
         EXPECT_TRUE(i.directories.empty());
       }},
      {"Registry before Directories",
       "A\r\nShared:\r\nBackups:\r\nFiles:\r\nC:\\f\r\nRegistry:\r\n"s + kNoRegistry +
           "\r\nDirectories:\r\nC:\\d\r\n",
       "the \"Registry:\" header at offset 36 stands where the \"Directories:\" header belongs: "
       "the uninstaller reads the Directories section and every later one as empty",
       1,
       [](const Installation& i) {
         // Files comes before the break in the order and is read as usual; the directory is
         // recorded in the block but not found.
         EXPECT_EQ(i.files, (std::vector<std::string>{"C:\\f"}));
         EXPECT_TRUE(i.directories.empty());
       }},
      {"no header after Directories",
       "A\r\nShared:\r\nBackups:\r\nFiles:\r\nDirectories:\r\nC:\\d\r\n",
       "the block has no section header after the \"Directories:\" header: the uninstaller reads "
       "the Directories section and every later one as empty",
       1, [](const Installation& i) { EXPECT_TRUE(i.directories.empty()); }},
  };
}

// A small window with one skipped record and two controls. The lengths of its texts enter the
// offsets in OddWindowBlocks: "skip", "Tahoma", "Odd", "Removing" and "Finish" cannot change
// length without new numbers there.
WindowTemplate OddBlocksWindow() {
  WindowTemplate window;
  window.version = 5;
  window.skippedRecords = {"skip"};
  window.style = 0x10C80000;  // WS_VISIBLE | WS_CAPTION | WS_SYSMENU
  window.placement = 4;
  window.width = 400;
  window.height = 300;
  window.faceName = "Tahoma";
  window.caption = "Odd";
  TemplateControl text;
  text.type = template_format::kStaticControl;
  text.style = 0x50000000;  // WS_CHILD | WS_VISIBLE
  text.id = 57;
  text.x = 10, text.y = 20, text.width = 300, text.height = 16;
  text.textColour = 0x00102030;
  text.backgroundColour = template_format::kTransparentSentinel;
  text.text = "Removing";
  // Starts as a copy, so the button keeps the x, width and height of the text; whatever is not set
  // below is shared by both.
  TemplateControl button = text;
  button.type = template_format::kButtonControl;
  button.style = 0x50010000;  // WS_CHILD | WS_VISIBLE | WS_TABSTOP
  button.id = 55;
  button.y = 260;
  button.textColour = 0x00000000;
  button.backgroundColour = 0x00C0C0C0;
  button.extraValue = 7;
  button.text = "Finish";
  // The order here is the order of the records: the static text is record 1 and the button record
  // 2 in the messages.
  window.controls = {text, button};
  return window;
}

// The sample window with a single list box, for a template version chosen by the caller. The list
// box takes its style, place and size from the static text.
WindowTemplate ListBoxWindow(uint32_t version) {
  WindowTemplate window = OddBlocksWindow();
  window.version = version;
  window.skippedRecords.clear();
  // Copied before the controls are replaced below, since it is made from the first of them.
  TemplateControl list = window.controls[0];
  list.type = template_format::kListBoxControl;
  list.id = 80;
  list.textColour = 0x00112233;
  list.backgroundColour = 0x00445566;
  list.text = "";
  window.controls = {list};
  return window;
}

namespace {

// The block with the 4 bytes at offset replaced by value, big-endian.
std::string WithNumber(std::string block, size_t offset, uint32_t value) {
  // The block is a copy, so the caller's regular block can serve for the next row. All four bytes
  // must lie inside it, because only existing bytes are overwritten.
  for (int i = 0; i < 4; ++i) block[offset + i] = static_cast<char>(value >> (24 - 8 * i));
  return block;
}

}  // namespace

// A row tells whether it is an images block, what the message is, whether the block can still be
// read and how many controls or images are taken. A fault before the control count makes a
// template unreadable; one in a control record only ends the list early. An images block stays
// readable even with a negative count or too few bytes for one, and then gives 0 images.
std::vector<OddWindowBlock> OddWindowBlocks() {
  const WindowTemplate window = OddBlocksWindow();
  const std::string whole = BuildTemplateBlock(window);
  // Where the numbers stand: the skipped list's count after the signature and the version; the
  // control count ends the window header, which ends with the face name and the caption; a
  // control's text length follows its twelve numbers.
  WindowTemplate first = window;
  first.controls.resize(1);
  WindowTemplate none = window;
  none.controls.clear();
  const size_t skippedCount = 7;
  // Without controls the block ends with the count itself, so the count is its last 4 bytes, here
  // at offset 76.
  const size_t controlCount = BuildTemplateBlock(none).size() - 4;
  // Counted back from the control count over two length fields and both texts: 76 - 8 - 3 - 6 =
  // 59. A length that is too large is reported at 63, just behind the field.
  const size_t faceName = controlCount - 8 - window.caption.size() - window.faceName.size();
  // A block with only the first control ends where the second record would begin, here at 144.
  // This holds because the records follow each other and the count takes 4 bytes whatever its
  // value.
  const size_t secondRecord = BuildTemplateBlock(first).size();
  // 144 + 48 = 192, the length of "Finish"; the message names 196, where the text itself starts.
  const size_t secondText = secondRecord + 12 * 4;

  const std::string images = BuildImagesBlock({{1, "one"}, {-3, "three"}});
  // The count, then the first record's two numbers and the 3 bytes of "one": the second record
  // starts at 15. Its length comes first, so writing there spoils the length, and the error is
  // reported at 15 + 8 = 23, where the data starts.
  const size_t secondImage = 4 + 8 + 3;
  return {
      {"control count larger than the records that follow", false,
       WithNumber(whole, controlCount, 3),
       "dialog-template block: control record 3 runs past the end of the block (offset 206); "
       "the uninstaller reads the 2 controls before it",
       true, 2},
      {"control count far beyond the bound", false, WithNumber(whole, controlCount, 0xFFFFFFFF),
       "dialog-template block: control record 3 runs past the end of the block (offset 206); "
       "the uninstaller reads the 2 controls before it",
       true, 2},
      {"text length past the end", false, WithNumber(whole, secondText, 0x7FFFFFFF),
       "dialog-template block: control record 2 runs past the end of the block (offset 196); "
       "the uninstaller reads the 1 controls before it",
       true, 1},
      {"control record cut short", false, whole.substr(0, secondRecord + 30),
       "dialog-template block: control record 2 runs past the end of the block (offset 172); "
       "the uninstaller reads the 1 controls before it",
       true, 1},
      {"bytes after the last control", false, whole + "zz",
       "dialog-template block: 2 bytes after the last control are ignored", true, 2},
      {"skipped-record count larger than what follows", false,
       WithNumber(whole, skippedCount, 0xFFFFFFFF),
       "dialog-template block: a skipped record runs past the end of the block (offset 23)", false,
       0},
      {"face name length past the end", false, WithNumber(whole, faceName, 0x10000),
       "dialog-template block: the face name runs past the end of the block (offset 63)", false,
       0},
      {"window header cut short", false, whole.substr(0, faceName),
       "dialog-template block: the face name runs past the end of the block (offset 59)", false,
       0},
      {"image count larger than the records that follow", true, WithNumber(images, 0, 3),
       "images block: image record 3 runs past the end of the block (offset 28); the "
       "uninstaller takes the 2 images before it",
       true, 2},
      {"image length past the end", true, WithNumber(images, secondImage, 0xFFFFFFF0),
       "images block: image record 2 runs past the end of the block (offset 23); the "
       "uninstaller takes the 1 images before it",
       true, 1},
      {"image record cut short", true, images.substr(0, secondImage + 6),
       "images block: image record 2 runs past the end of the block (offset 19); the "
       "uninstaller takes the 1 images before it",
       true, 1},
      {"negative image count", true, WithNumber(images, 0, 0xFFFFFFFE),
       "images block: the count -2 is negative: the uninstaller takes no images", true, 0},
      {"images block too short for its count", true, images.substr(0, 3),
       "images block: 3 bytes, too short for a count: the uninstaller takes no images", true, 0},
      {"bytes after the last image", true, images + "z",
       "images block: 1 bytes after the last image are ignored", true, 2},
  };
}
