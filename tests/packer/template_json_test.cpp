// The window and images of the description: what each key becomes in the blocks, the readable
// forms read back from blocks, errors and warnings, and the dump's lines.
#include <gtest/gtest.h>

#include "block/warnings.h"
#include "description/description_json.h"
#include "test_support.h"
#include "window/template_block.h"
#include "window/template_dump.h"
#include "window/template_names.h"

using namespace std::string_literals;
using namespace template_names;

namespace {

// A 2 x 1 24-bit bitmap file.
std::string TinyBitmap() {
  // The file header is 2 + 12 = 14 bytes, the info header 40. The one row of pixels needs 2 x 3 =
  // 6 bytes and is padded to 8, as bitmap rows end on a multiple of four, so the file has 62
  // bytes.
  std::string bmp = "BM"s + std::string(12, '\0');
  const unsigned char info[40] = {40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24};
  bmp.append(reinterpret_cast<const char*>(info), 40);
  bmp += std::string(8, '\x7F');
  return bmp;
}
// An icon file header with one 32 x 32 entry.
std::string TinyIcon() {
  // The s suffixes matter: without them the strings would end at their first NUL. The result is 6
  // bytes of header, 16 of entry and 16 of zeros, 38 in all.
  return "\0\0\1\0\1\0"s + "\x20\x20\x10\0\1\0\4\0\x10\0\0\0\x16\0\0\0"s + std::string(16, '\0');
}

// Pastes the text in unparsed, so it must be a whole JSON value. The application name is there to
// make the description complete.
std::string Describe(const std::string& interfaceJson) {
  return R"({"application": "A", "interface": )" + interfaceJson + "}";
}

// The warnings about the window and its images, as "place: what".
bool Read(const std::string& json, Installation& out, std::string& error,
          std::vector<std::string>* warnings, const ScratchFolder* folder = nullptr) {
  // Warnings about other parts of the description are dropped, so that tests can compare the list
  // exactly. The ones kept are appended to the caller's list, which is not cleared first, and a
  // null list discards them all. On failure the list stays untouched and error tells why. Without
  // a folder the base path is empty, which suits descriptions that name no files.
  Warnings found;
  if (!InstallationFromJson(json, folder ? folder->Path("") : "", out, error, &found)) return false;
  if (warnings) {
    for (const Warning& warning : found) {
      if (warning.place.rfind("/interface/window", 0) == 0 ||
          warning.place.rfind("/interface/images", 0) == 0)
        warnings->push_back(WarningText(warning));
    }
  }
  return true;
}

// The controls divide the work: the first mixes style names with a bare number and has language
// variants, the second leaves style, colours and image to their defaults, the fourth asks for
// image 6, and the fifth gives its type and colour as plain numbers. Whether image 6 exists
// depends on the images that the test adds beside the window.
const char kWindow[] = R"({
  "version": 5,
  "style": "WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX",
  "extendedStyle": "WS_EX_TOPMOST",
  "placement": "bottomRight", "x": -10, "y": 4, "width": 500, "height": 360,
  "font": {"face": "Tahoma", "size": 8, "bold": true},
  "caption": "Uninstall",
  "controls": [
    {"type": "static", "id": -1, "x": 10, "y": 10, "width": 200, "height": 20,
     "style": "WS_CHILD | WS_VISIBLE | SS_CENTER | 0x20", "bold": true,
     "textColour": "#FF8000", "backgroundColour": "transparent",
     "text": {"1": "Yes", "1031": "Ja"}},
    {"type": "static", "id": 3, "width": 100, "height": 16,
     "text": {"1": {"link": "readme.txt", "text": "Read me"}, "1031": {"link": "liesmich.txt"}}},
    {"type": "button", "id": 55, "width": 75, "height": 23,
     "style": "WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON", "text": "Finish"},
    {"type": "static", "subtype": "icon", "id": 4, "width": 32, "height": 32,
     "style": "WS_CHILD | WS_VISIBLE | SS_ICON", "image": 6, "extra": 9},
    {"type": 20, "width": 1, "height": 1, "textColour": 5}
  ]
})";

// Checks the way from description to blocks. The blocks are parsed again and compared field by
// field, so a wrong value is reported by its field and not as a difference in bytes. One image
// arrives as hex inside the JSON, the other from a file in the scratch folder.
TEST(TemplateDescription, KeysBecomeTheBlocks) {
  ScratchFolder folder;
  folder.Write("banner.bmp", TinyBitmap());
  Installation read;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(Read(Describe(std::string(R"({"window": )") + kWindow +
                            R"(, "images": [{"id": 6, "hex": ")" +
                            [] {
                              std::string hex;
                              // The loop variable must be unsigned: where char is signed, a byte
                              // above 0x7F would be widened to a negative int and print as eight
                              // digits, of which pair would keep just the first two.
                              for (unsigned char c : TinyIcon()) {
                                char pair[3];
                                std::snprintf(pair, sizeof pair, "%02X", c);
                                hex += pair;
                              }
                              return hex;
                            }() +
                            R"("}, {"id": 7, "file": "banner.bmp"}]})"),
                   read, error, &warnings, &folder))
      << error;

  WindowTemplate window;
  ASSERT_TRUE(ParseTemplateBlock(read.templateBlock, window, error)) << error;
  EXPECT_EQ(window.version, 5u);
  // WS_VISIBLE 0x10000000, WS_CAPTION 0x00C00000, WS_SYSMENU 0x00080000 and WS_MINIMIZEBOX
  // 0x00020000 added up.
  EXPECT_EQ(window.style, 0x10CA0000u);
  EXPECT_EQ(window.extendedStyle, 0x8u);
  // Placements count row by row from topLeft, 0, so bottomRight is the last of the nine, 8.
  EXPECT_EQ(window.placement, 8u);
  EXPECT_EQ(window.x, -10);
  EXPECT_EQ(window.y, 4);
  EXPECT_EQ(window.fontSize, 8);
  EXPECT_EQ(window.fontFlags, 1);
  EXPECT_EQ(window.faceName, "Tahoma");
  EXPECT_EQ(window.caption, "Uninstall");
  ASSERT_EQ(window.controls.size(), 5u);
  const TemplateControl& title = window.controls[0];
  EXPECT_EQ(title.type, 1);
  EXPECT_EQ(title.id, 0xFFFFFFFFu);
  // WS_CHILD 0x40000000, WS_VISIBLE 0x10000000, SS_CENTER 1 and the unnamed 0x20 from the
  // description.
  EXPECT_EQ(title.style, 0x50000021u);
  // A control has no font flags of its own here: bold on a static is kept in the top bit of its
  // extended style, which the description does not otherwise set.
  EXPECT_EQ(title.extendedStyle, 0x80000000u);
  // Red goes into the lowest byte, as in a Windows COLORREF: #FF8000 has red FF, green 80 and blue
  // 00, which gives 0x000080FF.
  EXPECT_EQ(title.textColour, 0x000080FFu);
  EXPECT_EQ(title.backgroundColour, template_format::kTransparentSentinel);
  EXPECT_EQ(title.text, "<LangID=1>Yes</LangID=1><LangID=1031>Ja</LangID=1031>");
  // The German variant names a link without a text, so the target also serves as the text shown.
  EXPECT_EQ(window.controls[1].text,
            "<LangID=1>hyperlink:text=\"Read me\" link=\"readme.txt\"</LangID=1>"
            "<LangID=1031>hyperlink:text=\"liesmich.txt\" link=\"liesmich.txt\"</LangID=1031>");
  // Defaults: a visible child, the system's text colour on the button face, no image.
  EXPECT_EQ(window.controls[1].style, 0x50000000u);
  EXPECT_EQ(window.controls[1].textColour, template_format::kWindowTextSentinel);
  EXPECT_EQ(window.controls[1].backgroundColour, template_format::kButtonFaceSentinel);
  EXPECT_EQ(window.controls[1].imageId, -2);
  EXPECT_EQ(window.controls[2].style, 0x50010001u);
  EXPECT_EQ(window.controls[3].subtype, 3u);
  EXPECT_EQ(window.controls[3].imageId, 6);
  EXPECT_EQ(window.controls[3].extraValue, 9u);
  EXPECT_EQ(window.controls[4].type, 20);
  EXPECT_EQ(window.controls[4].textColour, 5u);

  std::vector<ImageRecord> images;
  ASSERT_TRUE(ParseImagesBlock(read.imagesBlock, images, error)) << error;
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].id, 6);
  EXPECT_EQ(images[0].bytes, TinyIcon());
  EXPECT_EQ(images[1].bytes, TinyBitmap());
  // Exactly one warning also means that image 6 was found and accepted as an icon, and that image
  // 7, which no control uses, is not reported. Places count from 0, so controls/4 is the fifth
  // control.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "/interface/window/controls/4/type: type 20 gets no window");
}

// Goes from blocks to JSON and back, and the bytes must be the same at the end. The readable form
// may therefore be used just for a template that it can express in full; any other must be written
// in a form that keeps its bytes, without a "window" key.
TEST(TemplateDescription, DumpedDescriptionPacksToTheSameBlocks) {
  Installation original;
  std::string error;
  // No images are given although a control asks for image 6; the null argument leaves warnings out
  // of it.
  ASSERT_TRUE(Read(Describe(std::string(R"({"window": )") + kWindow + "}"), original, error,
                   nullptr))
      << error;
  WindowTemplate oddities;
  oddities.version = 1;
  oddities.style = 0x10000000 | 0x5;  // bits without a name
  // The named placements run from 0 to 8, so 12 has no name.
  oddities.placement = 12;
  oddities.fontFlags = 6;
  TemplateControl odd;
  odd.type = 2;
  odd.versionOneWord = 77;
  odd.extendedStyle = 0x80000000;  // no bold mark on a button: not expressible by name
  oddities.controls = {odd};
  WindowTemplate withSkipped;
  withSkipped.version = 3;
  // Records of 4 and 10 bytes, so that both the contents and the differing lengths have to survive
  // the trip.
  withSkipped.skippedRecords = {"abcd", "0123456789"};
  TemplateControl markup;
  markup.type = 1;
  markup.text = "HYPERLINK:x text=\"a\" link=\"b\"";  // read as a link, not written so
  TemplateControl buttonLink;
  buttonLink.type = 2;
  // Markup on a button, where the uninstaller makes no link of it; the text must still come back
  // unchanged.
  buttonLink.text = HyperlinkMarkup("a", "b");
  withSkipped.controls = {markup, buttonLink};

  // The last two cases share one template: it is readable by itself, but a single byte after its
  // end has no place among the window's keys, so the whole block must fall back to the other form.
  // The fourth case has no template at all, with an images block of two arbitrary bytes that must
  // be kept too.
  const struct {
    const char* name;
    std::string templateBlock, imagesBlock;
    bool readable;
  } cases[] = {
      {"described", original.templateBlock, BuildImagesBlock({{6, TinyIcon()}}), true},
      {"odd values", BuildTemplateBlock(oddities), "", false},
      {"skipped list and raw markup", BuildTemplateBlock(withSkipped), BuildImagesBlock({}), true},
      {"no template", "", "\x01\x02"s, false},
      {"trailing bytes", BuildTemplateBlock(withSkipped) + "x", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Installation installation;
    installation.applicationName = "A";
    installation.templateBlock = c.templateBlock;
    installation.imagesBlock = c.imagesBlock;
    const std::string json = InstallationToJson(installation);
    EXPECT_EQ(json.find("\"window\"") != std::string::npos, c.readable) << json;
    Installation back;
    // With an empty base folder and no files at hand, the JSON has to carry the bytes of both
    // blocks itself.
    ASSERT_TRUE(InstallationFromJson(json, "", back, error)) << error << "\n" << json;
    EXPECT_EQ(back.templateBlock, c.templateBlock);
    EXPECT_EQ(back.imagesBlock, c.imagesBlock);
  }
}

// Each case has one mistake in an otherwise complete description, and the whole message is
// compared, with the place as a path of keys and indexes. A change of wording in the packer
// therefore needs the same change here.
TEST(TemplateDescription, MistakesNameThePlace) {
  // Kept without its braces so that a case can add keys behind it. Dropping the font from these is
  // what the missing font case reports.
  const std::string minimal =
      R"("style": "WS_VISIBLE", "width": 1, "height": 1, "font": {"face": "F", "size": 8})";
  // The extra text must be empty or begin with a comma, as it directly follows the font.
  const auto window = [&](const std::string& extra) {
    return Describe(R"({"window": {)" + minimal + extra + "}}");
  };
  // The fields become the window's single control, hence controls/0 in the places below.
  const auto control = [&](const std::string& fields) {
    return window(R"(, "controls": [{"width": 1, "height": 1, )" + fields + "}]");
  };
  // The tag cases guard the stored form. "Yes</LangID=1>No" as variant 1 would be stored as
  // <LangID=1>Yes</LangID=1>No</LangID=1>, where the first closing tag already ends the variant
  // after "Yes". In the window and hex case it is the presence of both keys that counts, though
  // both are empty.
  const struct {
    const char* name;
    std::string json, error;
  } cases[] = {
      {"style name of another class", control(R"("type": "static", "style": "BS_BITMAP")"),
       "/interface/window/controls/0/style: \"BS_BITMAP\" is not a style of static controls or "
       "a number"},
      {"empty style part", control(R"("type": "edit", "style": "WS_CHILD || ES_READONLY")"),
       "/interface/window/controls/0/style: has an empty part between \"|\" signs"},
      {"colour", control(R"("type": "edit", "textColour": "red")"),
       "/interface/window/controls/0/textColour: \"red\" is not a colour: write #RRGGBB, "
       "windowText, window, buttonFace, transparent or a 0x number"},
      {"type", control(R"("type": "label")"),
       "/interface/window/controls/0/type: \"label\" is not a control type (static, button, "
       "button3, button4, edit, richEdit, listBox, comboBox, button9, listView, treeView, "
       "noWindow, richEdit20)"},
      {"quote in a link", control(R"("type": "static", "text": {"link": "a\"b"})"),
       "/interface/window/controls/0/text/link: a link target cannot hold a double quote"},
      {"bold button", control(R"("type": "button", "bold": true)"),
       "/interface/window/controls/0/bold: only statics can be bold"},
      {"closing tag in a variant",
       control(R"("type": "static", "text": {"1": "Yes</LangID=1>No", "1031": "Ja"})"),
       "/interface/window/controls/0/text/1: a language variant cannot hold \"<LangID=\" or "
       "\"</LangID=\": the uninstaller would show another text"},
      {"opening tag in a linked variant",
       control(R"("type": "static", "text": {"1": "Yes", "1031": {"link": "<LangID=1>x"}})"),
       "/interface/window/controls/0/text/1031: a language variant cannot hold \"<LangID=\" or "
       "\"</LangID=\": the uninstaller would show another text"},
      {"language key", control(R"("type": "static", "text": {"01": "x"})"),
       "/interface/window/controls/0/text/01: is not a language id (a decimal number such as "
       "1033) or \"link\""},
      {"extra before version 5", window(R"(, "version": 4, "controls": [{"type": "edit",
          "width": 1, "height": 1, "extra": 1}])"),
       "/interface/window/controls/0/extra: only templates of version 5 and later store it"},
      {"placement", window(R"(, "placement": "middle")"),
       "/interface/window/placement: \"middle\" is not a placement (topLeft, topCentre, "
       "topRight, middleLeft, centre, middleRight, bottomLeft, bottomCentre, bottomRight)"},
      {"missing font", Describe(R"({"window": {"style": 0, "width": 1, "height": 1}})"),
       "/interface/window/font: is missing"},
      {"window and hex", Describe(R"({"window": {}, "templateHex": ""})"),
       "/interface: give window, templateFile or templateHex, one of them"},
      {"image without bytes", Describe(R"({"images": [{"id": 1}]})"),
       "/interface/images/0: give the image as file or as hex, one of the two"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Installation out;
    std::string error;
    EXPECT_FALSE(Read(c.json, out, error, nullptr));
    EXPECT_EQ(error, c.error);
  }
}

// These descriptions are accepted and packed, but the result would not look or work as described.
// The list is compared whole, so an extra warning, a lost one or a changed order fails: window and
// controls come first, in order of index, then the images.
TEST(TemplateDescription, WarnsAboutWhatCannotWork) {
  // The controls are a list without brackets, and may be empty. The images follow the window's
  // closing brace, so that argument must be empty or begin with a comma.
  const auto described = [](const std::string& style, const std::string& controls,
                            const std::string& images) {
    return Describe(R"({"window": {"style": ")" + style +
                    R"(", "width": 1, "height": 1, "font": {"face": "F", "size": 8},
                    "controls": [)" + controls + "]}" + images + "}");
  };
  const std::string icon = "{\"id\": 6, \"hex\": \"424D00\"}";  // a cut bitmap
  std::string manyControls;
  // The limit itself is included, so the list is one control longer than the uninstaller reads:
  // 1025 against 1024. Each control has WS_CHILD, or the expected list would need a warning for
  // every one of them.
  for (uint32_t i = 0; i <= template_format::kMostTemplateControls; ++i)
    manyControls += std::string(i ? ", " : "") +
                    R"({"type": "static", "style": "WS_CHILD", "width": 1, "height": 1})";
  // One fault can give several warnings. In the second case the first control names an image that
  // does not exist, while the second names the cut bitmap, which is reported at the control for
  // its kind and again at the image itself. In the fourth case the style lacks both WS_CHILD and
  // SS_BITMAP, so the same place appears twice; image -1 adds no warning about a missing image.
  const struct {
    const char* name;
    std::string json;
    std::vector<std::string> warnings;
  } cases[] = {
      {"no window style", described("WS_CAPTION", "", ""),
       {"/interface/window/style: lacks WS_VISIBLE: the uninstaller gives the template no parent "
        "window, so no window appears"}},
      {"image missing or of the wrong kind",
       described("WS_VISIBLE",
                 R"({"type": "static", "subtype": "icon", "style": "WS_CHILD | SS_ICON",
                     "width": 1, "height": 1, "image": 5},
                    {"type": "static", "subtype": "icon", "style": "WS_CHILD | SS_ICON",
                     "width": 1, "height": 1, "image": 6})",
                 ", \"images\": [" + icon + "]"),
       {"/interface/window/controls/0/image: image 5 is not among the images: the control shows "
        "none",
        "/interface/window/controls/1/image: the control needs an icon, but image 6 is bitmap "
        "cut short (3 bytes)",
        "/interface/images/0: is bitmap cut short (3 bytes): no control can show it"}},
      {"links where none work and no fallback language",
       described("WS_VISIBLE",
                 R"({"type": "button", "width": 1, "height": 1,
                     "text": {"1031": {"link": "x"}}})",
                 ""),
       {"/interface/window/controls/0/text: only statics become links: this control shows the "
        "markup",
        "/interface/window/controls/0/text: has no variant for language 1: in other languages "
        "the control shows all variants, tags and all"}},
      {"picture static without its style, control outside the window",
       described("WS_VISIBLE",
                 R"({"type": "static", "subtype": "bitmap", "style": "WS_VISIBLE",
                     "width": 1, "height": 1, "image": -1})",
                 ""),
       {"/interface/window/controls/0/style: lacks WS_CHILD: the control becomes a window of its "
        "own beside the uninstaller's",
        "/interface/window/controls/0/style: a bitmap static shows its bitmap only with "
        "SS_BITMAP"}},
      {"more controls than the uninstaller reads", described("WS_VISIBLE", manyControls, ""),
       {"/interface/window/controls: holds 1025 controls: the uninstaller reads the first 1024 "
        "and ignores the rest"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Installation out;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(Read(c.json, out, error, &warnings)) << error;
    EXPECT_EQ(warnings, c.warnings);
  }
}

// Text made from a number must parse back to that number, whether or not its bits have names.
TEST(TemplateNames, ReadableFormsReadBackToTheirValues) {
  // Every style is tried with every type because the low 16 bits mean different things to
  // different control classes: 6 x 9 = 54 trips.
  for (uint32_t style : {0u, 0x50000000u, 0x10CF0000u, 0x5001000Bu, 0x0000C0E3u, 0x12345678u}) {
    for (int32_t type : {0, 1, 2, 5, 7, 8, 10, 11, 14}) {
      SCOPED_TRACE(StyleText(style, kControlStyle, type));
      // None of the styles is 1, so a parser that reports success without storing a value is
      // caught.
      uint32_t back = 1;
      std::string error;
      ASSERT_TRUE(ParseStyle(StyleText(style, kControlStyle, type), kControlStyle, type, back,
                             error))
          << error;
      EXPECT_EQ(back, style);
    }
  }
  // The low bits of a static's style are one number and not separate flags: 3 must read as
  // SS_ICON, not as SS_CENTER (1) with SS_RIGHT (2).
  EXPECT_EQ(StyleText(0x50000003, kControlStyle, 1), "WS_CHILD | WS_VISIBLE | SS_ICON");
  EXPECT_EQ(StyleText(0x10CA0000, kWindowStyle, 0),
            "WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX");
  // The same holds for this two-bit field: 0xC000 is a value of its own and not the 0x4000 and
  // 0x8000 styles together.
  EXPECT_EQ(StyleText(0x0000C000, kControlStyle, 1), "SS_WORDELLIPSIS");
  // The last colour has a bit set above the three colour bytes, so #RRGGBB cannot hold it and it
  // needs the 0x form.
  for (uint32_t colour : {0u, 0x00FF8000u, template_format::kWindowTextSentinel,
                          template_format::kTransparentSentinel, 0x05000000u}) {
    uint32_t back = 1;
    std::string error;
    ASSERT_TRUE(ParseColour(ColourText(colour), back, error)) << ColourText(colour);
    EXPECT_EQ(back, colour);
  }
  EXPECT_EQ(ColourText(0x000080FF), "#FF8000");
}

TEST(TemplateNames, LanguageVariantsAndMarkup) {
  std::vector<std::pair<int32_t, std::string>> variants;
  // Negative ids and empty variants are valid, and the order of the text is kept.
  EXPECT_TRUE(SplitLanguageVariants("<LangID=1>a</LangID=1><LangID=-3></LangID=-3>", variants));
  EXPECT_EQ(variants, (std::vector<std::pair<int32_t, std::string>>{{1, "a"}, {-3, ""}}));
  // A text is split only if it consists wholly of variants that can be joined again to the same
  // bytes. "01" would come back as "1", and text outside the tags would be lost. A repeated
  // language or a tag inside a variant is refused as well.
  for (const char* text : {"", "x<LangID=1>a</LangID=1>", "<LangID=1>a</LangID=1>x",
                           "<LangID=01>a</LangID=01>", "<LangID=1>a</LangID=1><LangID=1>b</LangID=1>",
                           "<LangID=1>a<LangID=2></LangID=1>",
                           "<LangID=1>a</LangID=2>b</LangID=1>"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(SplitLanguageVariants(text, variants));
  }
  // The markup as the uninstaller reads it: keywords with case folding, in this order.
  const struct {
    // A text ends at the next double quote. In the unclosed example the shown text therefore runs
    // to "a link=", and what remains, b and a quote, has no link keyword any more. Other words may
    // stand between the parts, but nothing, not even a space, before the first keyword.
    const char* text;
    bool wellFormed;
    const char* shown;
    const char* target;
  } cases[] = {
      {"HYPERLINK:see TEXT=\"Read me\" and Link=\"readme.txt\" rest", true, "Read me",
       "readme.txt"},
      {"hyperlink:text=\"\" link=\"\"", true, "", ""},
      {"hyperlink:link=\"b\" text=\"a\"", false, "", ""},
      {"hyperlink:text=\"a link=\"b\"", false, "", ""},
      {" hyperlink:text=\"a\" link=\"b\"", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string shown, target;
    // ASSERT stops at a wrong verdict, since shown and target are compared just for well-formed
    // markup.
    ASSERT_EQ(ReadHyperlinkMarkup(c.text, shown, target), c.wellFormed);
    if (c.wellFormed) {
      EXPECT_EQ(shown, c.shown);
      EXPECT_EQ(target, c.target);
    }
  }
}

TEST(TemplateDump, DescribesTheWindowAndEveryControl) {
  WindowTemplate window;
  window.version = 4;
  window.style = 0x00C00000;
  window.placement = 4;
  window.width = 300;
  window.height = 200;
  window.faceName = "Tahoma";
  window.caption = "Bye";
  TemplateControl link;
  link.type = 1;
  link.id = 3;
  link.style = 0x50000000;
  link.textColour = template_format::kWindowTextSentinel;
  link.backgroundColour = template_format::kTransparentSentinel;
  link.text = HyperlinkMarkup("Read me", "readme.txt");
  // A copy of the link control, so its text has to be emptied again for the picture.
  TemplateControl picture = link;
  picture.id = 0xFFFFFFFF;
  picture.subtype = 4;
  picture.text = "";
  picture.imageId = 8;
  TemplateControl bold = link;
  // The top bit is shown as "bold" and taken out of the extended style; the remaining 0x200 is
  // WS_EX_CLIENTEDGE.
  bold.extendedStyle = 0x80000200;
  window.controls = {link, picture, bold, picture};
  std::string block = BuildTemplateBlock(window);
  // Four controls are written, but the fourth record now ends early, so the dump must describe the
  // three before it and not give up on the block.
  block.resize(block.size() - 3);  // the last record is cut: the uninstaller reads three
  // Controls are numbered from 1 here, unlike the places in warnings. The picture has no text line
  // because its text is empty. Controls 1 and 3 hold the same markup and differ just in extended
  // style, yet the note about the link is expected for the first alone.
  EXPECT_EQ(DescribeWindow(block, "  "),
            "  window: \"Bye\", style WS_CAPTION, extended style 0\n"
            "    placed centre with offset (0, 0), size 300 x 200, font \"Tahoma\" 8 pt\n"
            "  control 1: static (text), id 3, at (0, 0), 0 x 0\n"
            "    style WS_CHILD | WS_VISIBLE, colours windowText on transparent\n"
            "    text \"hyperlink:text=\\\"Read me\\\" link=\\\"readme.txt\\\"\" (link to "
            "\"readme.txt\", shows \"Read me\")\n"
            "  control 2: static (bitmap), id -1, at (0, 0), 0 x 0\n"
            "    style WS_CHILD | WS_VISIBLE, colours windowText on transparent, shows image 8\n"
            "  control 3: static (text), id 3, at (0, 0), 0 x 0\n"
            "    style WS_CHILD | WS_VISIBLE, extended style WS_EX_CLIENTEDGE, bold, colours "
            "windowText on transparent\n"
            "    text \"hyperlink:text=\\\"Read me\\\" link=\\\"readme.txt\\\"\"\n");
  // A block that is no template gives an empty description, not an error text.
  EXPECT_EQ(DescribeWindow("RTX", "  "), "");
}

}  // namespace
