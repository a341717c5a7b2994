// The numbers and texts of the information block that the uninstaller and the packer both
// hold. Each side keeps its own, so that neither program includes the other's headers; they
// carry the same names, and here, where both sides' headers meet, the compiler checks that
// they agree.
#include <gtest/gtest.h>

#include <string>

#include "engine/registry_walk.h"
#include "info/section_lines.h"
#include "info/uninstall_info.h"
#include "window/dialog_template.h"
#include "window/images.h"
#include "window/template_reader.h"

#include "block/block_format.h"
#include "window/template_block.h"
#include "window/template_names.h"

namespace {

constexpr bool SameText(const char* a, const char* b) {
  return *a == *b && (*a == 0 || SameText(a + 1, b + 1));
}

// The plain block and its layers.
static_assert(kInterfaceMarker == static_cast<uint8_t>(block_format::kInterfaceMarker), "");
static_assert(kLayerSize == block_format::kLayerSize, "");
static_assert(kTrailerSize == block_format::kTrailerSize, "");
static_assert(kShortLine == block_format::kShortLine, "");
static_assert(SameText(kComServerSuffix, block_format::kComServerSuffix), "");
static_assert(sizeof kSectionHeaders / sizeof kSectionHeaders[0] == block_format::kSectionCount,
              "");
static_assert(SameText(kSectionHeaders[0], block_format::kSectionHeaders[block_format::Shared]),
              "");
static_assert(SameText(kSectionHeaders[1], block_format::kSectionHeaders[block_format::Backups]),
              "");
static_assert(SameText(kSectionHeaders[2], block_format::kSectionHeaders[block_format::Files]),
              "");
static_assert(SameText(kSectionHeaders[3],
                       block_format::kSectionHeaders[block_format::Directories]),
              "");
static_assert(SameText(kSectionHeaders[4],
                       block_format::kSectionHeaders[block_format::Registry]),
              "");

// The Registry section's records.
static_assert(kMaxKeyNesting == block_format::kMaxKeyNesting, "");
static_assert(kDeleteValueAction == block_format::kDeleteValueAction, "");
static_assert(kRemoveKeyFlag == block_format::kRemoveKeyFlag, "");
static_assert(kOnlyWhenEmptyFlag == block_format::kOnlyWhenEmptyFlag, "");
static_assert(kWithEverythingFlag == block_format::kWithEverythingFlag, "");

// The dialog template and images blocks.
static_assert(SameText(kTemplateSignature, template_format::kTemplateSignature), "");
static_assert(kMostTemplateControls == template_format::kMostTemplateControls, "");
static_assert(kWindowTextSentinel == template_format::kWindowTextSentinel, "");
static_assert(kWindowSentinel == template_format::kWindowSentinel, "");
static_assert(kButtonFaceSentinel == template_format::kButtonFaceSentinel, "");
static_assert(kTransparentSentinel == template_format::kTransparentSentinel, "");
static_assert(kStaticControl == template_format::kStaticControl, "");
static_assert(kButtonControl == template_format::kButtonControl, "");
static_assert(kListBoxControl == template_format::kListBoxControl, "");
static_assert(kStaticNoText == template_format::kStaticNoText, "");
static_assert(kStaticIcon == template_format::kStaticIcon, "");
static_assert(kStaticBitmap == template_format::kStaticBitmap, "");
static_assert(kBoldStaticMark == template_format::kBoldStaticMark, "");
static_assert(kBoldFont == template_format::kBoldFont, "");
static_assert(kItalicFont == template_format::kItalicFont, "");
static_assert(kOwnIconImage == template_format::kOwnIconImage, "");
static_assert(kNoImage == template_format::kNoImage, "");
// The uninstaller takes these from the system's headers.
static_assert(template_format::kVisibleStyle == WS_VISIBLE, "");
static_assert(template_format::kChildStyle == WS_CHILD, "");
static_assert(template_format::kStaticKindMask == SS_TYPEMASK, "");
static_assert(template_format::kIconStaticStyle == SS_ICON, "");
static_assert(template_format::kBitmapStaticStyle == SS_BITMAP, "");
static_assert(template_format::kBitmapButtonStyle == BS_BITMAP, "");

// The packer names the control types in a table of its own; each of the uninstaller's type
// codes must have the name that says what the uninstaller makes of it.
TEST(FormatAgreement, ControlTypeNamesMatchTheUninstallersCodes) {
  const struct {
    int32_t type;
    const char* name;
  } types[] = {
      {kStaticControl, "static"},       {kButtonControl, "button"},
      {kEditControl, "edit"},           {kRichEditControl, "richEdit"},
      {kListBoxControl, "listBox"},     {kComboBoxControl, "comboBox"},
      {kListViewControl, "listView"},   {kTreeViewControl, "treeView"},
      {kPlaceholderControl, "noWindow"}, {kRichEdit20Control, "richEdit20"},
  };
  for (const auto& t : types) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(template_names::TypeName(t.type), t.name);
    int32_t code = 0;
    EXPECT_TRUE(template_names::TypeCode(t.name, code));
    EXPECT_EQ(code, t.type);
  }
  // The uninstaller knows no type after the last: the packer names none.
  EXPECT_EQ(template_names::TypeName(kRichEdit20Control + 1), "");
  EXPECT_EQ(template_names::SubtypeName(kStaticNoText), "empty");
  EXPECT_EQ(template_names::SubtypeName(kStaticIcon), "icon");
  EXPECT_EQ(template_names::SubtypeName(kStaticBitmap), "bitmap");
}

}  // namespace
