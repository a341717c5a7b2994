// The dump's summaries of the template and images blocks.
#include <gtest/gtest.h>

#include "block/block_format.h"
#include "window/bundle_summary.h"

using namespace std::string_literals;
using block_format::AppendBE32;

namespace {

std::string Counted(const std::string& text) {
  std::string out;
  AppendBE32(out, static_cast<uint32_t>(text.size()));
  return out + text;
}

// A version-5 template: the skipped list with one record, the window, `controls` records.
std::string Template(uint32_t declaredControls, int controls, uint32_t subtype = 1,
                     int32_t imageId = -1) {
  std::string block = "RTT";
  AppendBE32(block, 5);
  AppendBE32(block, 1);                 // one skipped record ...
  AppendBE32(block, 2);                 // ... of 2 + 4 further bytes
  block += "abcdef";
  for (uint32_t value : {0x10000000u, 0u, 0u, 0u, 0u, 10u, 20u, 400u, 300u}) {
    AppendBE32(block, value);
  }
  block += "\x00\x08\x00\x01"s;  // 8 points, bold
  block += Counted("Tahoma") + Counted("Remove");
  AppendBE32(block, declaredControls);
  for (int i = 0; i < controls; ++i) {
    AppendBE32(block, 0);        // style
    AppendBE32(block, 0);        // extended style
    AppendBE32(block, 1);        // a static ...
    AppendBE32(block, subtype);  // ... of this subtype
    for (int k = 0; k < 8; ++k) AppendBE32(block, 1);  // id ... background, extra value
    block += Counted("Text");
    AppendBE32(block, static_cast<uint32_t>(imageId));
  }
  return block;
}

TEST(BundleSummary, TemplateGivesItsWindowAndControls) {
  EXPECT_EQ(SummarizeTemplate(Template(2, 2)),
            std::vector<std::string>{"signature \"RTT\", format version 5, window 400 x 300, "
                                     "caption \"Remove\", font \"Tahoma\", 2 controls"});
  const std::vector<std::string> cut = SummarizeTemplate(Template(3, 2));
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[1], "control record 2 is cut off by the end of the block: the uninstaller stops "
                    "reading there, keeping the 2 controls before it");
  // Past the most controls the uninstaller reads, the rest are ignored, cut or whole.
  const std::vector<std::string> many = SummarizeTemplate(Template(1030, 1026));
  ASSERT_EQ(many.size(), 2u);
  EXPECT_EQ(many[1], "the uninstaller reads the first 1024 controls and ignores the other 6");
  EXPECT_EQ(SummarizeTemplate("RTX"s + std::string(40, '\0')),
            std::vector<std::string>{"does not start with the signature \"RTT\" (it starts with "
                                     "\"RTX\"): the uninstaller shows no window"});
  EXPECT_EQ(SummarizeTemplate(Template(0, 0).substr(0, 30)),
            std::vector<std::string>{
                "signature \"RTT\", format version 5; the block ends inside the window header"});
}

TEST(BundleSummary, TemplateGivesTheImageIdsItsControlsShow) {
  std::vector<int32_t> ids;
  SummarizeTemplate(Template(1, 1, 4, 7), &ids);  // a bitmap static
  SummarizeTemplate(Template(1, 1, 3, -1), &ids);  // the uninstaller's own icon
  SummarizeTemplate(Template(1, 1, 1, 9), &ids);  // a text static
  EXPECT_EQ(ids, std::vector<int32_t>{7});
}

// The summary reads the block as the uninstaller does: a read past the end gives 0, and an icon
// or bitmap static looks up every id but the uninstaller's own icon (-1) and none (-2).
TEST(BundleSummary, TemplateReadsOddValuesAsTheUninstallerDoes) {
  EXPECT_EQ(SummarizeTemplate("RTT\x00\x00"s),
            std::vector<std::string>{
                "signature \"RTT\", format version 0; the block ends inside the window header"});
  std::vector<int32_t> ids;
  SummarizeTemplate(Template(1, 1, 3, -5), &ids);  // an icon static
  SummarizeTemplate(Template(1, 1, 4, -2), &ids);  // a bitmap static without image
  SummarizeTemplate(Template(1, 1, 4, -7), &ids);  // a bitmap static
  EXPECT_EQ(ids, (std::vector<int32_t>{-5, -7}));
}

TEST(BundleSummary, ImagesGiveTheirIdsKindsAndSizes) {
  std::string bitmap = "BM"s + std::string(52, '\0');
  bitmap[18] = 120, bitmap[22] = 60, bitmap[28] = 8;
  const std::string icon = "\x00\x00\x01\x00\x02\x00\x20\x00"s;
  std::string block;
  AppendBE32(block, 4);
  AppendBE32(block, static_cast<uint32_t>(bitmap.size()));
  AppendBE32(block, 3);
  block += bitmap;
  AppendBE32(block, static_cast<uint32_t>(icon.size()));
  AppendBE32(block, 0xFFFFFFFE);
  block += icon;
  AppendBE32(block, 2);
  AppendBE32(block, 9);
  block += "GI";
  AppendBE32(block, 100);  // the fourth record claims more than there is
  AppendBE32(block, 1);
  EXPECT_EQ(SummarizeImages(block),
            (std::vector<std::string>{
                "id 3: bitmap 120 x 60, 8 bits per pixel, 54 bytes",
                "id -2: icon with 2 images, the first 32 x 256, 8 bytes",
                "id 9: neither a bitmap (\"BM\") nor an icon file: no control can show it, 2 bytes",
                "image record 3 at offset 92 is cut off by the end of the block"}));
  EXPECT_EQ(ImageIds(block), (std::vector<int32_t>{3, -2, 9}));
  EXPECT_EQ(SummarizeImages("\xff\xff\xff\xff"s), std::vector<std::string>{"count -1: no pictures"});
  EXPECT_EQ(SummarizeImages(""), std::vector<std::string>{"empty: no pictures"});
}

}  // namespace
