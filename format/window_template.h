// The fixed numbers and texts of the dialog template block and the images block, which the
// packer writes and the uninstaller's window engine reads.
#pragma once

#include <stdint.h>

namespace format {

// The first bytes of every template block.
constexpr char kTemplateSignature[] = "RTT";

// The most control records that a template is read with; records after them are ignored.
constexpr uint32_t kMostTemplateControls = 1024;

// Colour values that stand for system colours or for no background at all.
constexpr uint32_t kWindowTextSentinel = 0x01000000;
constexpr uint32_t kWindowSentinel = 0x02000000;
constexpr uint32_t kButtonFaceSentinel = 0x03000000;
constexpr uint32_t kTransparentSentinel = 0x04000000;

// Control type codes; each stands for a window class of its own.
constexpr int32_t kStaticControl = 1;
constexpr int32_t kButtonControl = 2;
constexpr int32_t kEditControl = 5;
constexpr int32_t kRichEditControl = 6;
constexpr int32_t kListBoxControl = 7;  // before version 4: drawn in the window's own colours
constexpr int32_t kComboBoxControl = 8;
constexpr int32_t kListViewControl = 10;
constexpr int32_t kTreeViewControl = 11;
constexpr int32_t kPlaceholderControl = 12;  // no window at all
constexpr int32_t kRichEdit20Control = 13;

// Subtypes of statics.
constexpr uint32_t kStaticNoText = 2;
constexpr uint32_t kStaticIcon = 3;
constexpr uint32_t kStaticBitmap = 4;

// Style bits that decide what appears: the system's values.
constexpr uint32_t kVisibleStyle = 0x10000000;  // WS_VISIBLE
constexpr uint32_t kChildStyle = 0x40000000;    // WS_CHILD
constexpr uint32_t kStaticKindMask = 0x1F;      // SS_TYPEMASK
constexpr uint32_t kIconStaticStyle = 0x3;      // SS_ICON
constexpr uint32_t kBitmapStaticStyle = 0xE;    // SS_BITMAP
constexpr uint32_t kBitmapButtonStyle = 0x80;   // BS_BITMAP
// On a static, bit 31 of the stored extended style marks bold text; it is no window style.
constexpr uint32_t kBoldStaticMark = 0x80000000;

// The window's font flags.
constexpr uint16_t kBoldFont = 1;
constexpr uint16_t kItalicFont = 2;

// Image ids of icon and bitmap statics with a meaning of their own.
constexpr int32_t kOwnIconImage = -1;  // an icon static shows the uninstaller's icon
constexpr int32_t kNoImage = -2;

}  // namespace format
