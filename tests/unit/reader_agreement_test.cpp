// The uninstaller's reader and the packer's reader of one block, checked against each other:
// the same table of blocks through both, compared string by string, line by line and field by
// field, so that what the packer's dump says about a block stays what the uninstaller does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info/section_lines.h"
#include "info/uninstall_info.h"
#include "odd_blocks.h"
#include "support/byte_string_helpers.h"
#include "test_support.h"
#include "block/block_reader.h"
#include "block/block_writer.h"

namespace {

// What the uninstaller takes from a plain block, in the packer's record.
Installation ReadAsTheUninstallerDoes(const std::string& plain) {
  Installation read;
  ByteString block = Make(plain);
  ByteString bundle;
  bool overruns = false;
  read.hasInterface = TakeInterfaceBundle(block, bundle, overruns);
  EXPECT_FALSE(overruns);
  ByteString part;
  BundleBlock(bundle, TemplateBlock, part);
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
    SharedFile file;
    ByteString path;
    ReadSharedLine(line, path, file.comServer);
    file.path = Bytes(path);
    read.shared.push_back(file);
  }
  cursor = 0;
  while (NextSectionLine(sections.backups, cursor, line, true)) {
    BackupLine fields;
    ReadBackupLine(line, fields);
    read.backups.push_back({Bytes(fields.backupPath), Bytes(fields.targetPath), fields.versionMS,
                            fields.versionLS, fields.timeHigh, fields.timeLow});
  }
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

TEST(ReaderAgreement, SampleInstallations) {
  for (const NamedInstallation& sample : SampleInstallations()) {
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

}  // namespace
