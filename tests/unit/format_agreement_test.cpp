// The format's numbers and texts have one home, format/, which the uninstaller and the packer
// both include. What the format takes from the system (the style bits) the uninstaller takes
// from the system's headers, and the packer names the control types in a table of its own:
// here, where both sides' headers meet, these are checked against each other.
#include <gtest/gtest.h>

#include <string>

#include "window/dialog_template.h"

#include "window/template_block.h"
#include "window/template_names.h"

namespace {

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
