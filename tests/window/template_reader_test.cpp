/*
 * Builds dialog-template blocks with the packer's code and checks what the uninstaller's reader
 * makes of them. A WindowTemplate is packed by TemplateBlock or BuildTemplateBlock, then
 * ParseTemplate fills a DialogTemplate with the window's and the controls' values, or LoadTemplate
 * does so and makes the fonts as well. DpiScale and LanguageId are globals that the reader uses,
 * and constructing a DialogTemplate sets DpiScale anew, so a test that needs a certain scale sets
 * it between construction and reading. Later tests cut blocks or falsify their counts to see that
 * reading ends at the last byte.
 */
#include "window/template_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info/message_table.h"
#include "window/template_block.h"
#include "window_test_support.h"

namespace {

class TemplateReader : public testing::Test {
protected:
  EngineDefaults defaults_;
};

// Nearly every field gets its own value, so that two fields read in the wrong order show up as a
// mismatch.
TemplateControl FullControl() {
  TemplateControl c = MakeControl(kButtonControl, 55, "Finish");
  c.style = 0x50010000;
  c.extendedStyle = 0x00000004;
  c.subtype = 7;
  // Stored by version 1 only. The reader has to step over it; otherwise the fields behind it would
  // shift by 4 bytes.
  c.versionOneWord = 0xDEADBEEF;
  c.x = 10;
  c.y = -20;
  c.width = 75;
  c.height = 23;
  c.textColour = 0x00010203;
  c.backgroundColour = 0x00040506;
  c.extraValue = 0x12345678;
  c.imageId = 9;
  return c;
}

TEST_F(TemplateReader, ReadsEveryFormatVersion) {
  for (uint32_t version : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE("version " + std::to_string(version));
    WindowTemplate stored = PlainWindow(version);
    stored.extendedStyle = 0x00000100;
    stored.reserved1 = 77;
    stored.reserved2 = 78;
    stored.placement = 8;
    stored.x = -5;
    stored.y = 6;
    stored.fontFlags = 3;
    // Versions before 3 have no such list. The lengths 4 and 13 differ, so the reader must skip by
    // each record's stored length and not by a fixed step.
    if (version >= 3) stored.skippedRecords = {std::string(4, 'a'), std::string(13, 'b')};
    stored.controls = {FullControl(), FullControl()};
    stored.controls[1].text = "Second";

    DialogTemplate window;
    // 1000 means unscaled, so sizes can be compared as stored. It comes after the construction,
    // which sets the scale from the screen.
    DpiScale = 1000;
    ASSERT_EQ(ParseTemplate(window, TemplateBlock(stored)), 1);
    EXPECT_EQ(window.style, stored.style);
    EXPECT_EQ(window.extendedStyle, 0x00000100u);
    EXPECT_EQ(window.reserved1, 77u);
    EXPECT_EQ(window.reserved2, 78u);
    EXPECT_EQ(window.placement, 8u);
    EXPECT_EQ(window.x, -5);
    EXPECT_EQ(window.y, 6);
    EXPECT_EQ(window.width, 400);
    EXPECT_EQ(window.height, 300);
    EXPECT_EQ(window.fontSize, 8);
    EXPECT_EQ(window.fontFlags, 3);
    EXPECT_TRUE(window.faceName.Equals("Tahoma", true));
    EXPECT_TRUE(window.caption.Equals("Template window", true));
    ASSERT_EQ(window.controls.Count(), 2);
    const ControlTemplate& c = *window.Control(0);
    EXPECT_EQ(c.style, 0x50010000u);
    EXPECT_EQ(c.extendedStyle, 4u);
    EXPECT_EQ(c.type, kButtonControl);
    EXPECT_EQ(c.subtype, 7u);
    EXPECT_EQ(c.id, 55u);
    EXPECT_EQ(c.x, 10);
    EXPECT_EQ(c.y, -20);
    EXPECT_EQ(c.width, 75);
    EXPECT_EQ(c.height, 23);
    EXPECT_EQ(c.textColour, 0x00010203u);
    EXPECT_EQ(c.normalTextColour, 0x00010203u);
    EXPECT_EQ(c.backgroundColour, 0x00040506u);
    // Versions below 5 do not store this field, so it must read as 0 even though the control was
    // given a value.
    EXPECT_EQ(c.extraValue, version >= 5 ? 0x12345678u : 0u);
    EXPECT_TRUE(c.text.Equals("Finish", true));
    EXPECT_EQ(c.imageId, 9);
    // The second text is right only if the first record was consumed to its exact end.
    EXPECT_TRUE(window.Control(1)->text.Equals("Second", true));
  }
}

TEST_F(TemplateReader, RecordSizesDifferByVersion) {
  // Same window, one control: version 1 records carry 4 more bytes after the subtype, version
  // 5 records 4 more after the background colour; version 3 adds the skipped list's count.
  auto size = [](uint32_t version) {
    WindowTemplate stored = PlainWindow(version);
    stored.controls = {FullControl()};
    return BuildTemplateBlock(stored).size();
  };
  EXPECT_EQ(size(1), size(2) + 4);
  EXPECT_EQ(size(3), size(2) + 4);
  EXPECT_EQ(size(4), size(3));
  EXPECT_EQ(size(5), size(4) + 4);
  // Version 2: the window header at offset 7; version 3 with no skipped records: at 11.
  EXPECT_EQ(size(2), 7 + 44 + 6 + 4 + 15 + 4 + 52 + 6);
}

TEST_F(TemplateReader, ScalesToTheScreenResolution) {
  WindowTemplate stored = PlainWindow();
  stored.width = 500;
  stored.height = 418;
  stored.x = 30;  // the window's offsets stay as stored
  TemplateControl control = FullControl();
  control.x = 10;
  control.y = -20;
  control.width = 75;
  control.height = 23;
  stored.controls = {control};
  DialogTemplate window;
  // 1250 thousandths: 500 wide becomes 625. The height 418 is scaled without its caption, (418 -
  // 18) * 1.25 + 18 = 518. A control's 75 by 23 gives 93.75 by 28.75 and is cut to 93 by 28.
  DpiScale = 1250;
  ASSERT_EQ(ParseTemplate(window, TemplateBlock(stored)), 1);
  EXPECT_EQ(window.width, 625);
  EXPECT_EQ(window.height, 518);  // the 18-pixel caption is not scaled
  EXPECT_EQ(window.x, 30);
  const ControlTemplate& c = *window.Control(0);
  EXPECT_EQ(c.x, 12);
  EXPECT_EQ(c.y, -25);  // truncates toward zero
  EXPECT_EQ(c.width, 93);
  EXPECT_EQ(c.height, 28);

  // Sizes whose scaled values pass 32 bits are held at the largest ones.
  stored.width = INT32_MAX;
  stored.height = INT32_MIN;
  control.x = INT32_MAX;
  control.y = INT32_MIN;
  control.width = -1999;
  control.height = 1999;
  stored.controls = {control};
  DialogTemplate large;
  DpiScale = 1250;  // the construction took the screen's again
  ASSERT_EQ(ParseTemplate(large, TemplateBlock(stored)), 1);
  EXPECT_EQ(large.width, INT32_MAX);
  // The scaled part is held at the lowest value first and the 18 caption pixels are added
  // afterwards, which is why the result lies 18 above it.
  EXPECT_EQ(large.height, INT32_MIN + 18);
  EXPECT_EQ(large.Control(0)->x, INT32_MAX);
  EXPECT_EQ(large.Control(0)->y, INT32_MIN);
  EXPECT_EQ(large.Control(0)->width, -2498);  // -2498.75, toward zero
  EXPECT_EQ(large.Control(0)->height, 2498);
}

TEST_F(TemplateReader, LanguageVariants) {
  // The exact tag of the wanted language wins, and its first occurrence if there are several; text
  // outside the tags is dropped. If that variant is absent or unclosed, language 1 is taken, and
  // without a usable pair the text stays as stored. An existing but empty variant counts as found
  // and gives an empty text. Tags are matched by case, and a closing tag before its opening one
  // makes no pair.
  struct Case {
    int32_t language;
    const char* stored;
    const char* expected;
  } cases[] = {
      {1031, "<LangID=1>Yes</LangID=1><LangID=1031>Ja</LangID=1031>", "Ja"},
      {1036, "<LangID=1>Yes</LangID=1><LangID=1031>Ja</LangID=1031>", "Yes"},
      {1031, "No tags at all", "No tags at all"},
      {1031, "<LangID=1>Yes</LangID=1><LangID=1031>Ja", "Yes"},  // no closing tag: language 1
      {1031, "<langid=1031>Ja</langid=1031>", "<langid=1031>Ja</langid=1031>"},
      {1031, "a<LangID=1031>Ja</LangID=1031>b<LangID=1031>Nein</LangID=1031>", "Ja"},
      {-7, "<LangID=-7>Minus</LangID=-7>", "Minus"},
      {1031, "<LangID=1031></LangID=1031>", ""},
      {1031, "</LangID=1031><LangID=1031>", "</LangID=1031><LangID=1031>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // A new string for each case, because SelectLanguageText changes its argument in place.
    ByteString text(c.stored);
    SelectLanguageText(text, c.language);
    EXPECT_TRUE(text.Equals(c.expected, true)) << ByteString(text).CStr();
  }
  // The rule runs when the template is read, with the language of the moment.
  WindowTemplate stored = PlainWindow();
  stored.controls = {MakeControl(kStaticControl, 1, "<LangID=1>Yes</LangID=1><LangID=7>J</LangID=7>")};
  // Set before the reading, since the variant is chosen then and the other languages' texts are
  // not kept in the control.
  LanguageId = 7;
  DialogTemplate window;
  ASSERT_EQ(ParseTemplate(window, TemplateBlock(stored)), 1);
  EXPECT_TRUE(window.Control(0)->text.Equals("J", true));
}

TEST_F(TemplateReader, PreparesTextsColoursAndBrushes) {
  WindowTemplate stored = PlainWindow(3);
  // Has a valid variant for language 1, yet must end up empty because of its subtype alone.
  TemplateControl noText = MakeControl(kStaticControl, 1, "<LangID=1>gone</LangID=1>");
  noText.subtype = kStaticNoText;
  TemplateControl list = MakeControl(kListBoxControl, 2, "");
  // Special stored values stand for system colours; the reader replaces them, so the control holds
  // real colours afterwards.
  TemplateControl sentinel = MakeControl(kStaticControl, 3, "x");
  sentinel.textColour = kWindowTextSentinel;
  sentinel.backgroundColour = kButtonFaceSentinel;
  TemplateControl clearEdit = MakeControl(kEditControl, 4, "");
  clearEdit.backgroundColour = kTransparentSentinel;
  TemplateControl clearCombo = MakeControl(kComboBoxControl, 5, "");
  clearCombo.backgroundColour = kTransparentSentinel;
  TemplateControl clearIcon = MakeControl(kStaticControl, 6, "");
  clearIcon.subtype = kStaticIcon;
  clearIcon.backgroundColour = kTransparentSentinel;
  TemplateControl tree = MakeControl(kTreeViewControl, 7, "");
  TemplateControl bitmap = MakeControl(kStaticControl, 8, "");
  bitmap.subtype = kStaticBitmap;
  stored.controls = {noText, list, sentinel, clearEdit, clearCombo, clearIcon, tree, bitmap};

  DialogTemplate window;
  ASSERT_EQ(ParseTemplate(window, TemplateBlock(stored)), 1);
  ASSERT_EQ(window.controls.Count(), 8);
  EXPECT_EQ(window.Control(0)->text.Length(), 0u);
  // A version-3 list box always takes the system's window colours.
  EXPECT_EQ(window.Control(1)->textColour, GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(window.Control(1)->backgroundColour, GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(window.Control(2)->textColour, GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(window.Control(2)->normalTextColour, GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(window.Control(2)->backgroundColour, GetSysColor(COLOR_BTNFACE));

  HBRUSH nullBrush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  // Brushes made for a control have handles of their own, so they are compared by colour.
  auto brushColour = [](HBRUSH brush) {
    LOGBRUSH log = {};
    GetObjectA(brush, sizeof log, &log);
    return log.lbColor;
  };
  EXPECT_EQ(brushColour(window.Control(1)->backgroundBrush), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(brushColour(window.Control(2)->backgroundBrush), GetSysColor(COLOR_BTNFACE));
  // The same transparent marker has three outcomes: an edit control gets the stock null brush, a
  // combo box no brush at all, and an icon control a real brush. A tree view and a bitmap control
  // get none, whatever their background.
  EXPECT_EQ(window.Control(3)->backgroundBrush, nullBrush);
  EXPECT_EQ(window.Control(4)->backgroundBrush, nullptr);
  ASSERT_NE(window.Control(5)->backgroundBrush, nullptr);
  EXPECT_NE(window.Control(5)->backgroundBrush, nullBrush);
  EXPECT_EQ(window.Control(6)->backgroundBrush, nullptr);
  EXPECT_EQ(window.Control(7)->backgroundBrush, nullptr);

  // From version 4 on, a list box keeps what it stored.
  stored.version = 4;
  // The same list control as before, so only the version number explains the different colours.
  stored.controls = {list};
  DialogTemplate newer;
  ASSERT_EQ(ParseTemplate(newer, TemplateBlock(stored)), 1);
  EXPECT_EQ(newer.Control(0)->textColour, 0x00112233u);
  EXPECT_EQ(newer.Control(0)->backgroundColour, 0x00445566u);
}

// Height is the point size times 4/3 times the scale, rounded: 8 gives 10.67 and so 11, and at
// 1250 it gives 13.33 and so 13. Flag 1 makes the font bold and flag 2 italic.
TEST_F(TemplateReader, FontsFollowSizeFlagsAndResolution) {
  struct Case {
    int32_t scale;
    uint16_t size, flags;
    LONG height, normalWeight;
    BYTE italic;
  } cases[] = {
      {1000, 8, 0, 11, FW_NORMAL, 0},
      {1250, 8, 0, 13, FW_NORMAL, 0},
      {1000, 10, 1, 13, FW_BOLD, 0},
      {1000, 9, 2, 12, FW_NORMAL, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.scale) + " " + std::to_string(c.size));
    WindowTemplate stored = PlainWindow();
    stored.fontSize = c.size;
    stored.fontFlags = c.flags;
    DialogTemplate window;
    DpiScale = c.scale;
    // LoadTemplate and not ParseTemplate, because the fonts are made here; the scale has to be set
    // by now, as it goes into their height.
    ASSERT_EQ(LoadTemplate(window, TemplateBlock(stored)), 1);
    LOGFONTA normal = {}, bold = {}, link = {};
    ASSERT_NE(GetObjectA(window.normalFont, sizeof normal, &normal), 0);
    ASSERT_NE(GetObjectA(window.boldFont, sizeof bold, &bold), 0);
    ASSERT_NE(GetObjectA(window.linkFont, sizeof link, &link), 0);
    // The three fonts share height, slant, face and character set. Weight and underline tell them
    // apart, and the bold flag reaches only the normal one.
    for (const LOGFONTA* font : {&normal, &bold, &link}) {
      EXPECT_EQ(font->lfHeight, c.height);
      EXPECT_EQ(font->lfItalic, c.italic);
      EXPECT_STREQ(font->lfFaceName, "Tahoma");
      EXPECT_EQ(font->lfCharSet, ANSI_CHARSET);
    }
    EXPECT_EQ(normal.lfWeight, c.normalWeight);
    EXPECT_EQ(bold.lfWeight, FW_BOLD);
    EXPECT_EQ(link.lfWeight, FW_NORMAL);
    EXPECT_FALSE(normal.lfUnderline);
    EXPECT_FALSE(bold.lfUnderline);
    EXPECT_TRUE(link.lfUnderline);
  }
}

TEST_F(TemplateReader, RejectsBlocksWithoutTheSignature) {
  for (const char* bytes : {"", "RT", "RTX\0\0\0\x02", "rtt\0\0\0\x02"}) {
    SCOPED_TRACE(bytes);
    DialogTemplate window;
    // The refusal comes before anything is made: no font and no control is left in the window.
    EXPECT_EQ(LoadTemplate(window, ByteString(bytes)), -2);
    EXPECT_EQ(window.normalFont, nullptr);
    EXPECT_EQ(window.controls.Count(), 0);
  }
}

TEST_F(TemplateReader, NeverReadsPastACutBlock) {
  // Cut the block at every length: a cut inside the header is no template; a cut inside a
  // record keeps the records before it.
  WindowTemplate stored = PlainWindow(5);
  stored.skippedRecords = {std::string(6, 's')};
  stored.controls = {FullControl(), FullControl()};
  const std::string whole = BuildTemplateBlock(stored);
  // A version 5 record is 56 bytes plus the 6 of Finish, and the two records end the block, so
  // everything before this offset is header, texts and the control count.
  const size_t firstRecord = whole.size() - 2 * (56 + 6);
  // The full length is left out, so the second record is always incomplete.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    DialogTemplate window;
    int32_t result = ParseTemplate(window, ToByteString(whole.substr(0, cut)));
    if (cut < firstRecord) {
      EXPECT_EQ(result, -2);
      EXPECT_EQ(window.controls.Count(), 0);
    } else {
      EXPECT_EQ(result, 1);
      // A cut exactly at the first record is still a valid template with no controls. From 62
      // bytes further on the first record is whole and is kept; the second never is.
      EXPECT_EQ(window.controls.Count(), cut < firstRecord + 62 ? 0 : 1);
    }
  }
}

TEST_F(TemplateReader, LyingCountsAndLengthsStopAtTheBlockEnd) {
  WindowTemplate stored = PlainWindow(3);
  stored.controls = {FullControl()};
  std::string block = BuildTemplateBlock(stored);
  // False values ahead of the control list make the whole template unreadable, -2. In the list
  // they only end it: a huge control count still yields the one real record, and a huge text
  // length loses that record. The count lies 62 bytes before the end (4 + 52 + 6), the text length
  // 14 before it, and the face-name length in the last 4 bytes of the 44-byte header that starts
  // at 11.
  struct Case {
    const char* what;
    size_t offset;
    int32_t result, controls;
  } cases[] = {
      {"skipped count", 7, -2, 0},
      {"control count", block.size() - 62, 1, 1},
      {"text length", block.size() - 14, 1, 0},
      {"face name length", 11 + 40, -2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string lying = block;
    // All bits set, so the value is enormous when unsigned and -1 when signed; neither may pull
    // the reader past the end.
    for (int i = 0; i < 4; ++i) lying[c.offset + i] = '\xFF';
    DialogTemplate window;
    EXPECT_EQ(ParseTemplate(window, ToByteString(lying)), c.result);
    EXPECT_EQ(window.controls.Count(), c.controls);
  }
}

TEST_F(TemplateReader, ReadsAtMostItsMostControlsAsThePackerSays) {
  // Records past the bound are ignored, whole or cut; the packer's reading of the block as the
  // uninstaller's gives the same controls.
  static_assert(kMostTemplateControls == template_format::kMostTemplateControls,
                "the packer's bound is the reader's");
  WindowTemplate stored = PlainWindow(5);
  TemplateControl control = FullControl();
  for (uint32_t i = 0; i < kMostTemplateControls + 5; ++i) {
    // The id equals the position, so the id of the last control read shows that the first 1024
    // were kept, in order.
    control.id = i;
    stored.controls.push_back(control);
  }
  const std::string whole = BuildTemplateBlock(stored);
  // 30 bytes are less than one 62-byte record, so the cut damages only the last record, which lies
  // past the bound and must not matter.
  for (size_t cut : {size_t{0}, size_t{30}}) {
    SCOPED_TRACE("cut by " + std::to_string(cut));
    const std::string block = whole.substr(0, whole.size() - cut);
    DialogTemplate window;
    ASSERT_EQ(ParseTemplate(window, ToByteString(block)), 1);
    ASSERT_EQ(window.controls.Count(), static_cast<int32_t>(kMostTemplateControls));
    EXPECT_EQ(window.Control(kMostTemplateControls - 1)->id, kMostTemplateControls - 1);

    // The packer's own parser reads the same bytes, so the two programs cannot drift apart on the
    // bound unnoticed.
    WindowTemplate packer;
    std::string error;
    std::vector<std::string> notes;
    ASSERT_TRUE(ParseTemplateBlock(block, packer, error, &notes)) << error;
    EXPECT_EQ(packer.controls.size(), static_cast<size_t>(window.controls.Count()));
    // The same note is expected for the cut block, so it names the stored count of 1029 and not
    // the number of whole records.
    EXPECT_EQ(notes, std::vector<std::string>{
                         "dialog-template block: of its 1029 controls the uninstaller reads the "
                         "first 1024 and ignores the rest"});
  }
}

}  // namespace
