// The dialog template block and the images block of the interface bundle, as records: what the
// toolkit's window designer produces and the uninstaller's window engine reads.
//
// Template block: "RTT", format version, (version 3 and later) a list of records the
// uninstaller skips, the window header (style, extended style, two reserved words, placement,
// x, y, width, height, font size and flags, face name, caption) and the control records. All
// numbers are big-endian; texts are counted, without terminator.
//
// Images block: entry count, then (length, id, bytes) per entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Colour values that stand for system colours or for no background at all.
const uint32_t kWindowTextColour = 0x01000000;
const uint32_t kWindowColour = 0x02000000;
const uint32_t kButtonFaceColour = 0x03000000;
const uint32_t kTransparentColour = 0x04000000;

// The uninstaller reads at most this many control records of a template and ignores the rest.
const uint32_t kMostControlsRead = 1024;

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

struct ImageRecord {
  int32_t id = 0;
  std::string bytes;  // an .ico or .bmp file
};

std::string BuildTemplateBlock(const WindowTemplate& window);
// Reads a template block exactly: anything missing, cut short or left over is an error.
bool ParseTemplateBlock(const std::string& block, WindowTemplate& out, std::string& error);
// Reads it as the uninstaller does: a control record cut short ends the reading, records
// beyond kMostControlsRead and bytes after the last record read are ignored, each with a
// line in notes. Without the signature or with
// the window header cut short, the uninstaller shows no window: that is an error.
bool ParseTemplateBlock(const std::string& block, WindowTemplate& out, std::string& error,
                        std::vector<std::string>* notes);

std::string BuildImagesBlock(const std::vector<ImageRecord>& images);
// Likewise exact. An empty block reads as no images.
bool ParseImagesBlock(const std::string& block, std::vector<ImageRecord>& out,
                      std::string& error);
// As the uninstaller reads it: a block under 4 bytes holds no images, a negative count none,
// a record running past the end ends the reading; each with a line in notes.
bool ParseImagesBlock(const std::string& block, std::vector<ImageRecord>& out,
                      std::string& error, std::vector<std::string>* notes);
