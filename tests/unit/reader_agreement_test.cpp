// The uninstaller's reader and the packer's reader of one block, checked against each other:
// the same table of blocks through both, compared string by string, line by line and field by
// field, so that what the packer's dump says about a block stays what the uninstaller does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info/section_lines.h"
#include "info/uninstall_info.h"
#include "window/dialog_template.h"
#include "window/images.h"
#include "window/template_reader.h"
#include "odd_blocks.h"
#include "support/byte_string_helpers.h"
#include "test_support.h"
#include "block/block_reader.h"
#include "block/block_writer.h"
#include "window/template_block.h"

namespace {

// What the uninstaller takes from a plain block, in the packer's record.
Installation ReadAsTheUninstallerDoes(const std::string& plain) {
  Installation read;
  // Both splits below work on this same ByteString, after TakeInterfaceBundle has had it. It is a
  // copy of the plain bytes, so the packer's reader gets the caller's string as it was.
  ByteString block = Make(plain);
  ByteString bundle;
  bool overruns = false;
  read.hasInterface = TakeInterfaceBundle(block, bundle, overruns);
  // An EXPECT because the function returns a value, and gtest's ASSERT macros need one that
  // returns void. On an overrun the test fails, but the rest of the block is still read.
  EXPECT_FALSE(overruns);
  ByteString part;
  BundleBlock(bundle, TemplateBlock, part);
  // Copied out at once, because the next BundleBlock call uses the same part for the images.
  read.templateBlock = Bytes(part);
  BundleBlock(bundle, ImagesBlock, part);
  read.imagesBlock = Bytes(part);

  ByteString nameLine;
  ReadNameLine(block, nameLine);
  NameLineParts names;
  SplitNameLine(nameLine, names);
  read.applicationName = Bytes(names.applicationName);
  read.runSelector = Bytes(names.runSelector);
  read.preUninstallCommand = Bytes(names.preUninstallCommand);

  UninstallSections sections;
  SplitUninstallInfo(block, sections);
  ByteString line;
  int32_t cursor = 0;
  while (NextSectionLine(sections.shared, cursor, line, false)) {
    // A fresh record for each line, so no comServer or path carries over from the line before.
    SharedFile file;
    ByteString path;
    ReadSharedLine(line, path, file.comServer);
    file.path = Bytes(path);
    read.shared.push_back(file);
  }
  // The cursor belongs to one section. Without the reset the backups would be read from where the
  // shared lines ended.
  cursor = 0;
  while (NextSectionLine(sections.backups, cursor, line, true)) {
    BackupLine fields;
    ReadBackupLine(line, fields);
    // Filled by position: the order here must follow Backup's own. Two swapped numbers would still
    // compile and show up only as a mismatch in ExpectSameReading.
    read.backups.push_back({Bytes(fields.backupPath), Bytes(fields.targetPath), fields.versionMS,
                            fields.versionLS, fields.timeHigh, fields.timeLow});
  }
  // The members are references, so a line pushed through s.lines lands in read itself, even though
  // s is const in the loop. The table must not outlive sections or read.
  const struct {
    const ByteString& section;
    std::vector<std::string>& lines;
  } plainSections[] = {{sections.files, read.files}, {sections.directories, read.directories}};
  for (const auto& s : plainSections) {
    cursor = 0;
    while (NextSectionLine(s.section, cursor, line, true)) s.lines.push_back(Bytes(line));
  }
  return read;
}

// Both readers get the same bytes, and the packer must accept them: a refusal ends this comparison
// with its error text. The notes are collected but not compared. An ASSERT that fails here leaves
// only this function, so a caller's loop goes on to its next block.
void ExpectSameReading(const std::string& plain) {
  Installation packer;
  std::string error;
  std::vector<std::string> notes;
  ASSERT_TRUE(ParsePlainBlock(plain, packer, error, &notes)) << error;
  const Installation uninstaller = ReadAsTheUninstallerDoes(plain);
  EXPECT_EQ(uninstaller.hasInterface, packer.hasInterface);
  EXPECT_EQ(uninstaller.templateBlock, packer.templateBlock);
  EXPECT_EQ(uninstaller.imagesBlock, packer.imagesBlock);
  EXPECT_EQ(uninstaller.applicationName, packer.applicationName);
  EXPECT_EQ(uninstaller.runSelector, packer.runSelector);
  EXPECT_EQ(uninstaller.preUninstallCommand, packer.preUninstallCommand);
  // The sizes must agree before the loop, which runs to the packer's count and would otherwise
  // index past a shorter uninstaller list.
  ASSERT_EQ(uninstaller.shared.size(), packer.shared.size());
  for (size_t i = 0; i < packer.shared.size(); ++i) {
    SCOPED_TRACE("shared line " + std::to_string(i));
    EXPECT_EQ(uninstaller.shared[i].path, packer.shared[i].path);
    EXPECT_EQ(uninstaller.shared[i].comServer, packer.shared[i].comServer);
  }
  ASSERT_EQ(uninstaller.backups.size(), packer.backups.size());
  for (size_t i = 0; i < packer.backups.size(); ++i) {
    SCOPED_TRACE("backup line " + std::to_string(i));
    const Backup& u = uninstaller.backups[i];
    const Backup& p = packer.backups[i];
    EXPECT_EQ(u.backupPath, p.backupPath);
    EXPECT_EQ(u.targetPath, p.targetPath);
    EXPECT_EQ(u.versionMS, p.versionMS);
    EXPECT_EQ(u.versionLS, p.versionLS);
    EXPECT_EQ(u.timeHigh, p.timeHigh);
    EXPECT_EQ(u.timeLow, p.timeLow);
  }
  EXPECT_EQ(uninstaller.files, packer.files);
  EXPECT_EQ(uninstaller.directories, packer.directories);
}

// ImageTable is shared by the whole program and its entries are deleted here. The first entry is
// taken until none is left, so no index has to be kept while the table shrinks. Remove comes
// before delete, so the table never holds a pointer to a freed entry.
void ClearImageTable() {
  while (ImageTable.Count() != 0) {
    ImageEntry* entry = static_cast<ImageEntry*>(ImageTable.Get(0));
    ImageTable.Remove(entry);
    delete entry;
  }
}

// The colour that the uninstaller draws for the packer's reading of one: the system colours
// that the sentinels stand for, the transparent mark and plain colours as they are.
COLORREF Drawn(uint32_t colour) {
  switch (colour) {
    case template_format::kWindowTextSentinel: return GetSysColor(COLOR_WINDOWTEXT);
    case template_format::kWindowSentinel: return GetSysColor(COLOR_WINDOW);
    case template_format::kButtonFaceSentinel: return GetSysColor(COLOR_BTNFACE);
    default: return colour;
  }
}

// A template block through both readers: whether a window appears, then its header and every
// control, field by field. The blocks hold no empty static and no language variant, whose
// texts the uninstaller changes.
void ExpectSameTemplateReading(const std::string& block) {
  WindowTemplate packer;
  std::string error;
  std::vector<std::string> notes;
  const bool packerRead = ParseTemplateBlock(block, packer, error, &notes);
  DialogTemplate uninstaller;
  // DpiScale is global. It is put back before the first ASSERT, whose early return would otherwise
  // leave 1000 in force for later tests.
  const int32_t savedScale = DpiScale;
  DpiScale = 1000;  // sizes as stored
  const int32_t result = ParseTemplate(uninstaller, Make(block));
  DpiScale = savedScale;
  // A block may be refused, but then by both readers. In that case the uninstaller must answer
  // TemplateNotATemplate, no other failure code, and no fields are compared.
  ASSERT_EQ(result == TemplateRead, packerRead) << error;
  if (!packerRead) {
    EXPECT_EQ(result, TemplateNotATemplate);
    return;
  }
  EXPECT_EQ(uninstaller.style, packer.style);
  EXPECT_EQ(uninstaller.extendedStyle, packer.extendedStyle);
  EXPECT_EQ(uninstaller.reserved1, packer.reserved1);
  EXPECT_EQ(uninstaller.reserved2, packer.reserved2);
  EXPECT_EQ(uninstaller.placement, packer.placement);
  EXPECT_EQ(uninstaller.x, packer.x);
  EXPECT_EQ(uninstaller.y, packer.y);
  EXPECT_EQ(uninstaller.width, packer.width);
  EXPECT_EQ(uninstaller.height, packer.height);
  EXPECT_EQ(uninstaller.fontSize, packer.fontSize);
  EXPECT_EQ(uninstaller.fontFlags, packer.fontFlags);
  EXPECT_EQ(Bytes(uninstaller.faceName), packer.faceName);
  EXPECT_EQ(Bytes(uninstaller.caption), packer.caption);
  // Guards the loop below, which asks the uninstaller for as many controls as the packer read.
  ASSERT_EQ(static_cast<size_t>(uninstaller.controls.Count()), packer.controls.size());
  for (size_t i = 0; i < packer.controls.size(); ++i) {
    SCOPED_TRACE("control " + std::to_string(i));
    const ControlTemplate& u = *uninstaller.Control(static_cast<int32_t>(i));
    const TemplateControl& p = packer.controls[i];
    EXPECT_EQ(u.style, p.style);
    EXPECT_EQ(u.extendedStyle, p.extendedStyle);
    EXPECT_EQ(u.type, p.type);
    EXPECT_EQ(u.subtype, p.subtype);
    EXPECT_EQ(u.id, p.id);
    EXPECT_EQ(u.x, p.x);
    EXPECT_EQ(u.y, p.y);
    EXPECT_EQ(u.width, p.width);
    EXPECT_EQ(u.height, p.height);
    // Only the packer's side goes through Drawn: it keeps the stored sentinel, while the
    // uninstaller already holds the system colour. For kButtonFaceSentinel the uninstaller must
    // have GetSysColor(COLOR_BTNFACE).
    EXPECT_EQ(u.textColour, Drawn(p.textColour));
    EXPECT_EQ(u.backgroundColour, Drawn(p.backgroundColour));
    EXPECT_EQ(u.extraValue, p.extraValue);
    EXPECT_EQ(Bytes(u.text), p.text);
    EXPECT_EQ(u.imageId, p.imageId);
  }
}

// An images block through both readers: the same images, in the same order.
void ExpectSameImagesReading(const std::string& block) {
  std::vector<ImageRecord> packer;
  std::string error;
  std::vector<std::string> notes;
  ASSERT_TRUE(ParseImagesBlock(block, packer, error, &notes)) << error;
  // ParseImages leaves its result in the global table, so the table starts empty and the count
  // below is of this block alone. This also clears what a failed ASSERT left behind, as that skips
  // the clearing at the end.
  ClearImageTable();
  const ByteString stored = Make(block);
  ParseImages(&stored);
  ASSERT_EQ(static_cast<size_t>(ImageTable.Count()), packer.size());
  for (size_t i = 0; i < packer.size(); ++i) {
    SCOPED_TRACE("image " + std::to_string(i));
    const ImageEntry& u = *static_cast<const ImageEntry*>(ImageTable.Get(static_cast<int32_t>(i)));
    EXPECT_EQ(u.id, packer[i].id);
    EXPECT_EQ(Bytes(u.bytes), packer[i].bytes);
  }
  ClearImageTable();
}

TEST(ReaderAgreement, SampleInstallations) {
  for (const NamedInstallation& sample : SampleInstallations()) {
    // The helpers report failures at their own lines, so the trace is what tells which sample
    // failed.
    SCOPED_TRACE(sample.name);
    ExpectSameReading(BuildPlainBlock(sample.installation));
  }
}

TEST(ReaderAgreement, OddBlocks) {
  for (const OddBlock& odd : OddBlocks()) {
    SCOPED_TRACE(odd.why);
    ExpectSameReading(odd.block);
  }
}

// Each version is built and read twice: once with the altered odd window, once with a list box
// window. The readings are compared with each other, not with the window they were built from.
TEST(ReaderAgreement, WindowBlocksOfEveryVersion) {
  for (uint32_t version = 0; version <= 6; ++version) {
    SCOPED_TRACE("version " + std::to_string(version));
    WindowTemplate window = OddBlocksWindow();
    window.version = version;
    // The window is fitted to its version: skipped records stay from version 3 on, the extra value
    // of control 1 from version 5 on. Version 4, for example, has the records but an extra value
    // of 0.
    if (version < 3) window.skippedRecords.clear();
    window.controls[0].versionOneWord = 99;
    // Sentinels in both colours make the comparison go through Drawn's system colours instead of
    // plain values.
    window.controls[1].textColour = template_format::kWindowTextSentinel;
    window.controls[1].backgroundColour = template_format::kButtonFaceSentinel;
    if (version < 5) window.controls[1].extraValue = 0;
    ExpectSameTemplateReading(BuildTemplateBlock(window));
    ExpectSameTemplateReading(BuildTemplateBlock(ListBoxWindow(version)));
  }
}

TEST(ReaderAgreement, OddWindowBlocks) {
  for (const OddWindowBlock& odd : OddWindowBlocks()) {
    SCOPED_TRACE(odd.why);
    // The two kinds differ in what may fail: the packer must accept an images block, while a
    // template block may be refused if both readers refuse it.
    if (odd.images) {
      ExpectSameImagesReading(odd.block);
    } else {
      ExpectSameTemplateReading(odd.block);
    }
  }
}

}  // namespace
