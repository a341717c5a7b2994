// The packer's reading of odd dialog-template and images blocks as the uninstaller reads them:
// each with its note (or, when no window appears, its error), and never as a block the packer
// would have written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odd_blocks.h"
#include "window/template_block.h"

namespace {

// Each block is parsed twice. With a list for notes the parser reads it as the uninstaller would
// and explains itself in one note; without the list it must refuse the same block, even where the
// first call succeeded.
TEST(WindowBlocks, OddBlocksAreReadAsTheUninstallerReadsThemWithNotes) {
  for (const OddWindowBlock& row : OddWindowBlocks()) {
    SCOPED_TRACE(row.why);
    std::string error;
    std::vector<std::string> notes;
    size_t records = 0;
    bool read = false;
    if (row.images) {
      std::vector<ImageRecord> images;
      read = ParseImagesBlock(row.block, images, error, &notes);
      // Counted before the strict call below, which is given the same vector.
      records = images.size();
      EXPECT_FALSE(ParseImagesBlock(row.block, images, error));
    } else {
      WindowTemplate window;
      read = ParseTemplateBlock(row.block, window, error, &notes);
      records = window.controls.size();
      EXPECT_FALSE(ParseTemplateBlock(row.block, window, error));
    }
    // The notes and errors below make sense only when the outcome is the expected one, so a
    // mismatch ends the test here.
    ASSERT_EQ(read, row.window) << error;
    if (read) {
      // Exactly one note is required, which also makes front() valid.
      ASSERT_EQ(notes.size(), 1u) << testing::PrintToString(notes);
      EXPECT_EQ(notes.front(), row.firstNote);
    } else {
      EXPECT_EQ(error, row.firstNote);
    }
    // This holds for refused blocks too: the row says how many records are there after the failed
    // reading.
    EXPECT_EQ(records, row.records);
  }
}

// The same window is built as version 3 and as version 4. Both readings accept both blocks, so
// asking for notes changes only the colours reported for version 3.
TEST(WindowBlocks, AnOldListBoxIsReadInTheColoursTheUninstallerDraws) {
  for (uint32_t version : {3u, 4u}) {
    SCOPED_TRACE("version " + std::to_string(version));
    const std::string block = BuildTemplateBlock(ListBoxWindow(version));
    WindowTemplate exact, asRead;
    std::string error;
    std::vector<std::string> notes;
    ASSERT_TRUE(ParseTemplateBlock(block, exact, error)) << error;
    ASSERT_TRUE(ParseTemplateBlock(block, asRead, error, &notes)) << error;
    EXPECT_EQ(exact.controls.at(0).textColour, 0x00112233u);  // the record as stored
    const TemplateControl& list = asRead.controls.at(0);
    if (version == 3) {
      EXPECT_EQ(list.textColour, template_format::kWindowTextSentinel);
      EXPECT_EQ(list.backgroundColour, template_format::kWindowSentinel);
      // The note counts control records from 1, so record 1 is controls.at(0).
      EXPECT_EQ(notes, std::vector<std::string>{
                           "dialog-template block: control record 1 is a list box of a version 3 "
                           "template: the uninstaller draws it in the window text and window "
                           "colours, not the stored ones"});
    } else {
      // A version 4 list box keeps its stored colours even in the reading with notes, and nothing
      // is noted.
      EXPECT_EQ(list.textColour, 0x00112233u);
      EXPECT_EQ(list.backgroundColour, 0x00445566u);
      EXPECT_TRUE(notes.empty());
    }
  }
}

}  // namespace
