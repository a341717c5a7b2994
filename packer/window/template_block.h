// The dialog template block and the images block of the interface bundle, as records: what the
// toolkit's window designer produces and the uninstaller's window engine reads.
//
// Template block: "RTT", format version, (version 3 and later) a list of records the
// uninstaller skips, the window header (style, extended style, two reserved words, placement,
// x, y, width, height, font size and flags, face name, caption) and the control records. All
// numbers are big-endian; texts are counted, without terminator.
//
// Images block: entry count, then (length, id, bytes) per entry.
//
// The packer's one reader of both blocks: the description, the checks, the window's dump and
// the dump's summaries all read them through ParseTemplateBlock and ParseImagesBlock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/window_template.h"

// The numbers of the template that decide what appears, from format/window_template.h, which
// the uninstaller's window code includes too; by the same names in a namespace of their own.
namespace template_format {

// The first bytes of every template block.
using format::kTemplateSignature;

// Colour values that stand for system colours or for no background at all.
using format::kWindowTextSentinel;
using format::kWindowSentinel;
using format::kButtonFaceSentinel;
using format::kTransparentSentinel;

// The uninstaller reads at most this many control records of a template and ignores the rest.
using format::kMostTemplateControls;

// Control types and static subtypes that the uninstaller treats in ways of their own.
using format::kStaticControl;
using format::kButtonControl;
using format::kListBoxControl;  // before version 4: drawn in the window's own colours
using format::kStaticNoText;
using format::kStaticIcon;
using format::kStaticBitmap;

// Style bits that decide what appears.
using format::kVisibleStyle;       // WS_VISIBLE
using format::kChildStyle;         // WS_CHILD
using format::kStaticKindMask;     // SS_TYPEMASK
using format::kIconStaticStyle;    // SS_ICON
using format::kBitmapStaticStyle;  // SS_BITMAP
using format::kBitmapButtonStyle;  // BS_BITMAP
using format::kBoldStaticMark;     // a static's extended style: bold text
// The window's font flags.
using format::kBoldFont;
using format::kItalicFont;

// Image ids of icon and bitmap statics with a meaning of their own.
using format::kOwnIconImage;  // an icon static shows the uninstaller's icon
using format::kNoImage;

}  // namespace template_format

struct TemplateControl {
  uint32_t style = 0;
  uint32_t extendedStyle = 0;  // on a static, bit 31 marks bold text
  int32_t type = 0;
  uint32_t subtype = 0;
  uint32_t versionOneWord = 0;  // stored by version 1 only, after the subtype
  uint32_t id = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  uint32_t textColour = 0;        // COLORREF (red in the low byte) or a sentinel
  uint32_t backgroundColour = 0;  // likewise
  uint32_t extraValue = 0;        // stored by version 5 and later
  std::string text;
  int32_t imageId = -2;
};

struct WindowTemplate {
  uint32_t version = 5;
  // Version 3 and later: the skipped records, each as its stored bytes after the length word
  // (length + 4 bytes, so at least 4).
  std::vector<std::string> skippedRecords;
  uint32_t style = 0;
  uint32_t extendedStyle = 0;
  uint32_t reserved1 = 0, reserved2 = 0;
  uint32_t placement = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  uint16_t fontSize = 8;
  uint16_t fontFlags = 0;
  std::string faceName, caption;
  std::vector<TemplateControl> controls;
};

// True when the control's kind shows a picture: icon and bitmap statics, buttons with BS_BITMAP.
bool ShowsImage(const TemplateControl& control);
// True when it shows the image of its id from the images block: all but the ids that have a
// meaning of their own on statics.
bool ShowsBlockImage(const TemplateControl& control);

// How far the uninstaller's reading of a template block went.
struct TemplateReading {
  uint32_t version = 0;       // 0 when the block ends before it, as the uninstaller reads it
  bool headerRead = false;    // the window header and control count are whole: a window appears
  uint32_t controlCount = 0;  // as the header gives it
  bool controlCut = false;    // the record after the controls read runs past the end
  size_t bytesAfter = 0;      // after the last control, when every control was read
};

// How far the uninstaller's reading of an images block went.
struct ImagesReading {
  bool countRead = false;  // the block holds its 4-byte count
  int32_t count = 0;
  bool recordCut = false;  // the record after the images read runs past the end
  size_t cutAt = 0;        // the offset of that record
  size_t bytesAfter = 0;   // after the last image, when every image was read
};

struct ImageRecord {
  int32_t id = 0;
  std::string bytes;  // an .ico or .bmp file
};

std::string BuildTemplateBlock(const WindowTemplate& window);
// Reads a template block exactly: anything missing, cut short or left over is an error.
bool ParseTemplateBlock(const std::string& block, WindowTemplate& out, std::string& error);
// Reads it as the uninstaller does: a control record cut short ends the reading, records
// beyond kMostTemplateControls and bytes after the last record read are ignored, each with a
// line in notes. Without the signature or with
// the window header cut short, the uninstaller shows no window: that is an error.
// With reading, how far it went (also when the window header is cut short).
bool ParseTemplateBlock(const std::string& block, WindowTemplate& out, std::string& error,
                        std::vector<std::string>* notes, TemplateReading* reading = nullptr);

std::string BuildImagesBlock(const std::vector<ImageRecord>& images);
// Likewise exact. An empty block reads as no images.
bool ParseImagesBlock(const std::string& block, std::vector<ImageRecord>& out,
                      std::string& error);
// As the uninstaller reads it: a block under 4 bytes holds no images, a negative count none,
// a record running past the end ends the reading; each with a line in notes.
bool ParseImagesBlock(const std::string& block, std::vector<ImageRecord>& out,
                      std::string& error, std::vector<std::string>* notes,
                      ImagesReading* reading = nullptr);
