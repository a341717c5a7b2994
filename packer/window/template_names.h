// Readable forms of the template's numbers and texts: style names per control type, type and
// subtype names, placement names, colours, language variants and hyperlink markup. Each pair
// of functions converts both ways; the readable form of a value, read back, gives the same
// value.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace template_names {

// Control type codes and their names ("static", "button", ...); "" for codes without a name.
std::string TypeName(int32_t type);
// The code of a type name, or false.
bool TypeCode(const std::string& name, int32_t& type);
// The names of all type codes, for messages.
std::string TypeNames();

// Static subtypes: "text" (0), "empty" (2), "icon" (3), "bitmap" (4); others have no name.
std::string SubtypeName(uint32_t subtype);
bool SubtypeCode(const std::string& name, uint32_t& subtype);

// Placement codes 0 to 8: "topLeft", "topCentre", ..., "bottomRight".
std::string PlacementName(uint32_t placement);
bool PlacementCode(const std::string& name, uint32_t& placement);

// Which style names apply.
enum StyleKind { kWindowStyle, kControlStyle, kExtendedStyle };

// "WS_CHILD | WS_VISIBLE | SS_CENTER", bits without a name as one hex number at the end;
// "0" for no bits. type selects the class's own style names (kControlStyle only).
std::string StyleText(uint32_t style, StyleKind kind, int32_t type);
// Reads names and numbers joined by "|". False with a message naming the first bad token.
bool ParseStyle(const std::string& text, StyleKind kind, int32_t type, uint32_t& style,
                std::string& error);

// Colours: "#RRGGBB" for plain colours, "windowText", "window", "buttonFace" and
// "transparent" for the sentinels; other values as hex numbers ("0x05000000").
std::string ColourText(uint32_t colour);
bool ParseColour(const std::string& text, uint32_t& colour, std::string& error);

// Language variants: (language id, text) pairs <-> "<LangID=id>text</LangID=id>..." texts.
// A variant's text holds no "<LangID=" and no "</LangID=": the uninstaller would read it
// differently.
bool HoldsLanguageTag(const std::string& text);
std::string JoinLanguageVariants(const std::vector<std::pair<int32_t, std::string>>& variants);
// True when the text is exactly a run of distinct variants that JoinLanguageVariants writes.
bool SplitLanguageVariants(const std::string& text,
                           std::vector<std::pair<int32_t, std::string>>& variants);

// Hyperlink markup: hyperlink:text="display" link="target".
std::string HyperlinkMarkup(const std::string& displayText, const std::string& target);
// True when the text is exactly the markup that HyperlinkMarkup writes.
bool SplitHyperlinkMarkup(const std::string& text, std::string& displayText,
                          std::string& target);
// How the uninstaller reads markup (keywords with case folding, anything between): false when
// it is not well formed, so the control shows the whole text.
bool ReadHyperlinkMarkup(const std::string& text, std::string& displayText, std::string& target);

// What an image's bytes are, for the dump and for checks: "bitmap 100 x 50, 24 bits per
// pixel", "icon file with 2 images (32 x 32, 16 x 16)", or why the uninstaller cannot use it.
struct ImageKind {
  bool bitmap = false;  // a .bmp that the uninstaller's reader takes
  bool icon = false;    // an .ico file with all its directory entries
  // What the first bytes say, whether or not the uninstaller can use the image.
  bool bitmapFile = false;  // begins with "BM"
  bool iconFile = false;    // begins with an icon file's header
  bool sizeRead = false;    // the bitmap's info header, or the first icon entry's size, is there
  int32_t width = 0, height = 0;  // the bitmap's, or the first icon image's
  uint32_t bitsPerPixel = 0;      // bitmaps
  uint32_t imageCount = 0;        // icons
  std::string description;
};
ImageKind DescribeImage(const std::string& bytes);

}  // namespace template_names
