/*
 * Translates between the numbers in a window template and the words used to write them: control
 * types, subtypes, placements, styles and colours. It also writes and reads the markup for
 * language variants and links, and describes image bytes. Many functions come in pairs, one
 * writing a text and one reading it back, and each pair must keep to the same names. The reading
 * functions return false on text they do not accept and then leave their value results as they
 * were. The tables are constant and no state is kept between calls.
 */
#include "window/template_names.h"

#include <cstdio>
#include <cstring>

#include "block/block_format.h"
#include "window/template_block.h"

using block_format::ReadLE16;
using block_format::ReadLE32;

namespace template_names {

namespace {

// The index is the type code, so entries may not be moved or removed; StyleNames switches on the
// same codes. Index 0 is a filler that TypeName and TypeCode pass over. The last entry,
// richEdit20, is code 13.
const char* const kTypeNames[] = {
    "",        "static",   "button",  "button3",  "button4",  "edit",     "richEdit",
    "listBox", "comboBox", "button9", "listView", "treeView", "noWindow", "richEdit20",
};
const int32_t kTypeCount = sizeof kTypeNames / sizeof kTypeNames[0];

// The index is the placement code, row times three plus column: middleRight is row 1, column 2, so
// 5. PlacementName and PlacementCode carry the count 9 themselves and must change with this table.
const char* const kPlacementNames[] = {
    "topLeft",    "topCentre", "topRight",     "middleLeft",  "centre",
    "middleRight", "bottomLeft", "bottomCentre", "bottomRight",
};

// A named value within mask: single flags have mask == value; enumerations (a static's kind,
// a button's kind, ...) share one mask, with the zero value written only when nothing else is.
struct StyleName {
  const char* name;
  // A name fits when style & mask equals value. Under the mask 0xC000, the value 0xC000 is
  // SS_WORDELLIPSIS and 0x4000 is SS_ENDELLIPSIS.
  uint32_t value, mask;
};

// WS_CAPTION covers the bits of both WS_BORDER and WS_DLGFRAME and must stay before them.
// StyleText takes the first name that fits and clears its bits, so 0x00C00000 becomes WS_CAPTION
// alone and 0x00800000 becomes WS_BORDER.
const StyleName kWindowBits[] = {
    {"WS_POPUP", 0x80000000, 0x80000000},     {"WS_CHILD", 0x40000000, 0x40000000},
    {"WS_MINIMIZE", 0x20000000, 0x20000000},  {"WS_VISIBLE", 0x10000000, 0x10000000},
    {"WS_DISABLED", 0x08000000, 0x08000000},  {"WS_CLIPSIBLINGS", 0x04000000, 0x04000000},
    {"WS_CLIPCHILDREN", 0x02000000, 0x02000000}, {"WS_MAXIMIZE", 0x01000000, 0x01000000},
    {"WS_CAPTION", 0x00C00000, 0x00C00000},   {"WS_BORDER", 0x00800000, 0x00800000},
    {"WS_DLGFRAME", 0x00400000, 0x00400000},  {"WS_VSCROLL", 0x00200000, 0x00200000},
    {"WS_HSCROLL", 0x00100000, 0x00100000},   {"WS_SYSMENU", 0x00080000, 0x00080000},
    {"WS_THICKFRAME", 0x00040000, 0x00040000},
};
// The same two bits mean the minimise and maximise boxes of a top-level window.
const StyleName kTopLevelBits[] = {
    {"WS_MINIMIZEBOX", 0x00020000, 0x00020000}, {"WS_MAXIMIZEBOX", 0x00010000, 0x00010000}};
// On a control these bits concern keyboard movement: 0x00010000 is WS_TABSTOP here but
// WS_MAXIMIZEBOX in the table above.
const StyleName kControlBits[] = {
    {"WS_GROUP", 0x00020000, 0x00020000}, {"WS_TABSTOP", 0x00010000, 0x00010000}};

// The low five bits are one kind number, hence the mask 0x1F: kind 3 is SS_ICON, not SS_CENTER
// with SS_RIGHT. SS_LEFT is 0, so ParseStyle accepts it but StyleText does not write it.
const StyleName kStaticStyles[] = {
    {"SS_CENTER", 0x1, 0x1F},          {"SS_RIGHT", 0x2, 0x1F},
    {"SS_ICON", 0x3, 0x1F},            {"SS_BLACKRECT", 0x4, 0x1F},
    {"SS_GRAYRECT", 0x5, 0x1F},        {"SS_WHITERECT", 0x6, 0x1F},
    {"SS_BLACKFRAME", 0x7, 0x1F},      {"SS_GRAYFRAME", 0x8, 0x1F},
    {"SS_WHITEFRAME", 0x9, 0x1F},      {"SS_SIMPLE", 0xB, 0x1F},
    {"SS_LEFTNOWORDWRAP", 0xC, 0x1F},  {"SS_OWNERDRAW", 0xD, 0x1F},
    {"SS_BITMAP", 0xE, 0x1F},          {"SS_ENHMETAFILE", 0xF, 0x1F},
    {"SS_ETCHEDHORZ", 0x10, 0x1F},     {"SS_ETCHEDVERT", 0x11, 0x1F},
    {"SS_ETCHEDFRAME", 0x12, 0x1F},    {"SS_LEFT", 0x0, 0x1F},
    {"SS_REALSIZECONTROL", 0x40, 0x40}, {"SS_NOPREFIX", 0x80, 0x80},
    {"SS_NOTIFY", 0x100, 0x100},       {"SS_CENTERIMAGE", 0x200, 0x200},
    {"SS_RIGHTJUST", 0x400, 0x400},    {"SS_REALSIZEIMAGE", 0x800, 0x800},
    {"SS_SUNKEN", 0x1000, 0x1000},     {"SS_WORDELLIPSIS", 0xC000, 0xC000},
    {"SS_ENDELLIPSIS", 0x4000, 0xC000}, {"SS_PATHELLIPSIS", 0x8000, 0xC000},
};
// The low four bits are the button's kind. Each alignment is a group of two bits: 0x300 is
// BS_CENTER, while 0x100 alone is BS_LEFT and 0x200 alone is BS_RIGHT.
const StyleName kButtonStyles[] = {
    {"BS_DEFPUSHBUTTON", 0x1, 0xF},  {"BS_CHECKBOX", 0x2, 0xF},
    {"BS_AUTOCHECKBOX", 0x3, 0xF},   {"BS_RADIOBUTTON", 0x4, 0xF},
    {"BS_3STATE", 0x5, 0xF},         {"BS_AUTO3STATE", 0x6, 0xF},
    {"BS_GROUPBOX", 0x7, 0xF},       {"BS_USERBUTTON", 0x8, 0xF},
    {"BS_AUTORADIOBUTTON", 0x9, 0xF}, {"BS_OWNERDRAW", 0xB, 0xF},
    {"BS_PUSHBUTTON", 0x0, 0xF},     {"BS_LEFTTEXT", 0x20, 0x20},
    {"BS_ICON", 0x40, 0x40},         {"BS_BITMAP", 0x80, 0x80},
    {"BS_CENTER", 0x300, 0x300},     {"BS_LEFT", 0x100, 0x300},
    {"BS_RIGHT", 0x200, 0x300},      {"BS_VCENTER", 0xC00, 0xC00},
    {"BS_TOP", 0x400, 0xC00},        {"BS_BOTTOM", 0x800, 0xC00},
    {"BS_PUSHLIKE", 0x1000, 0x1000}, {"BS_MULTILINE", 0x2000, 0x2000},
    {"BS_NOTIFY", 0x4000, 0x4000},   {"BS_FLAT", 0x8000, 0x8000},
};
// Serves the edit control and both rich edit types. The alignment value 3 has no name, so
// StyleText writes it as 0x00000003.
const StyleName kEditStyles[] = {
    {"ES_CENTER", 0x1, 0x3},           {"ES_RIGHT", 0x2, 0x3},
    {"ES_LEFT", 0x0, 0x3},             {"ES_MULTILINE", 0x4, 0x4},
    {"ES_UPPERCASE", 0x8, 0x8},        {"ES_LOWERCASE", 0x10, 0x10},
    {"ES_PASSWORD", 0x20, 0x20},       {"ES_AUTOVSCROLL", 0x40, 0x40},
    {"ES_AUTOHSCROLL", 0x80, 0x80},    {"ES_NOHIDESEL", 0x100, 0x100},
    {"ES_OEMCONVERT", 0x400, 0x400},   {"ES_READONLY", 0x800, 0x800},
    {"ES_WANTRETURN", 0x1000, 0x1000}, {"ES_NUMBER", 0x2000, 0x2000},
};
// These are all single flags without shared bits, so their order here affects only the order of
// the text.
const StyleName kListBoxStyles[] = {
    {"LBS_NOTIFY", 0x1, 0x1},                {"LBS_SORT", 0x2, 0x2},
    {"LBS_NOREDRAW", 0x4, 0x4},              {"LBS_MULTIPLESEL", 0x8, 0x8},
    {"LBS_OWNERDRAWFIXED", 0x10, 0x10},      {"LBS_OWNERDRAWVARIABLE", 0x20, 0x20},
    {"LBS_HASSTRINGS", 0x40, 0x40},          {"LBS_USETABSTOPS", 0x80, 0x80},
    {"LBS_NOINTEGRALHEIGHT", 0x100, 0x100},  {"LBS_MULTICOLUMN", 0x200, 0x200},
    {"LBS_WANTKEYBOARDINPUT", 0x400, 0x400}, {"LBS_EXTENDEDSEL", 0x800, 0x800},
    {"LBS_DISABLENOSCROLL", 0x1000, 0x1000}, {"LBS_NODATA", 0x2000, 0x2000},
    {"LBS_NOSEL", 0x4000, 0x4000},
};
// CBS_DROPDOWNLIST is 3; the shared mask 0x3 keeps it from being read as CBS_SIMPLE and
// CBS_DROPDOWN together.
const StyleName kComboBoxStyles[] = {
    {"CBS_SIMPLE", 0x1, 0x3},                {"CBS_DROPDOWN", 0x2, 0x3},
    {"CBS_DROPDOWNLIST", 0x3, 0x3},          {"CBS_OWNERDRAWFIXED", 0x10, 0x10},
    {"CBS_OWNERDRAWVARIABLE", 0x20, 0x20},   {"CBS_AUTOHSCROLL", 0x40, 0x40},
    {"CBS_OEMCONVERT", 0x80, 0x80},          {"CBS_SORT", 0x100, 0x100},
    {"CBS_HASSTRINGS", 0x200, 0x200},        {"CBS_NOINTEGRALHEIGHT", 0x400, 0x400},
    {"CBS_DISABLENOSCROLL", 0x800, 0x800},   {"CBS_UPPERCASE", 0x2000, 0x2000},
    {"CBS_LOWERCASE", 0x4000, 0x4000},
};
// The low two bits choose the view. The value 0x5 reads as LVS_REPORT | LVS_SINGLESEL.
const StyleName kListViewStyles[] = {
    {"LVS_REPORT", 0x1, 0x3},              {"LVS_SMALLICON", 0x2, 0x3},
    {"LVS_LIST", 0x3, 0x3},                {"LVS_ICON", 0x0, 0x3},
    {"LVS_SINGLESEL", 0x4, 0x4},           {"LVS_SHOWSELALWAYS", 0x8, 0x8},
    {"LVS_SORTASCENDING", 0x10, 0x10},     {"LVS_SORTDESCENDING", 0x20, 0x20},
    {"LVS_SHAREIMAGELISTS", 0x40, 0x40},   {"LVS_NOLABELWRAP", 0x80, 0x80},
    {"LVS_AUTOARRANGE", 0x100, 0x100},     {"LVS_EDITLABELS", 0x200, 0x200},
    {"LVS_OWNERDATA", 0x1000, 0x1000},     {"LVS_NOSCROLL", 0x2000, 0x2000},
    {"LVS_NOCOLUMNHEADER", 0x4000, 0x4000}, {"LVS_NOSORTHEADER", 0x8000, 0x8000},
};
// As in the other class tables, these values stay in the low 16 bits, which Windows leaves to the
// control's class, while the WS_ bits fill the upper 16. That is why a value such as 0x1 can mean
// something else in each table.
const StyleName kTreeViewStyles[] = {
    {"TVS_HASBUTTONS", 0x1, 0x1},          {"TVS_HASLINES", 0x2, 0x2},
    {"TVS_LINESATROOT", 0x4, 0x4},         {"TVS_EDITLABELS", 0x8, 0x8},
    {"TVS_DISABLEDRAGDROP", 0x10, 0x10},   {"TVS_SHOWSELALWAYS", 0x20, 0x20},
    {"TVS_RTLREADING", 0x40, 0x40},        {"TVS_NOTOOLTIPS", 0x80, 0x80},
    {"TVS_CHECKBOXES", 0x100, 0x100},      {"TVS_TRACKSELECT", 0x200, 0x200},
    {"TVS_SINGLEEXPAND", 0x400, 0x400},    {"TVS_INFOTIP", 0x800, 0x800},
    {"TVS_FULLROWSELECT", 0x1000, 0x1000}, {"TVS_NOSCROLL", 0x2000, 0x2000},
    {"TVS_NONEVENHEIGHT", 0x4000, 0x4000}, {"TVS_NOHSCROLL", 0x8000, 0x8000},
};
// Extended styles are a field of their own, so these values may overlap with those of the other
// tables.
const StyleName kExtendedStyles[] = {
    {"WS_EX_DLGMODALFRAME", 0x1, 0x1},         {"WS_EX_NOPARENTNOTIFY", 0x4, 0x4},
    {"WS_EX_TOPMOST", 0x8, 0x8},               {"WS_EX_ACCEPTFILES", 0x10, 0x10},
    {"WS_EX_TRANSPARENT", 0x20, 0x20},         {"WS_EX_MDICHILD", 0x40, 0x40},
    {"WS_EX_TOOLWINDOW", 0x80, 0x80},          {"WS_EX_WINDOWEDGE", 0x100, 0x100},
    {"WS_EX_CLIENTEDGE", 0x200, 0x200},        {"WS_EX_CONTEXTHELP", 0x400, 0x400},
    {"WS_EX_RIGHT", 0x1000, 0x1000},           {"WS_EX_RTLREADING", 0x2000, 0x2000},
    {"WS_EX_LEFTSCROLLBAR", 0x4000, 0x4000},   {"WS_EX_CONTROLPARENT", 0x10000, 0x10000},
    {"WS_EX_STATICEDGE", 0x20000, 0x20000},    {"WS_EX_APPWINDOW", 0x40000, 0x40000},
};

// Taking the array by reference lets the compiler work out N, so a table can grow without a count
// to update.
template <size_t N>
std::vector<StyleName> Names(const StyleName (&table)[N]) {
  return std::vector<StyleName>(table, table + N);
}

// The names that apply, in the order the text lists them.
std::vector<StyleName> StyleNames(StyleKind kind, int32_t type) {
  // The type plays no part for extended styles or for the window itself; DescribeWindow passes 0
  // there.
  if (kind == kExtendedStyle) return Names(kExtendedStyles);
  std::vector<StyleName> names = Names(kWindowBits);
  const std::vector<StyleName> boxes =
      kind == kWindowStyle ? Names(kTopLevelBits) : Names(kControlBits);
  names.insert(names.end(), boxes.begin(), boxes.end());
  if (kind == kWindowStyle) return names;
  std::vector<StyleName> own;
  // The codes are those of kTypeNames. A type without a table gets the general names only, and
  // StyleText then writes its low bits as a number.
  switch (type) {
    case 1: own = Names(kStaticStyles); break;
    case 2: case 3: case 4: case 9: own = Names(kButtonStyles); break;
    case 5: case 6: case 13: own = Names(kEditStyles); break;
    case 7: own = Names(kListBoxStyles); break;
    case 8: own = Names(kComboBoxStyles); break;
    case 10: own = Names(kListViewStyles); break;
    case 11: own = Names(kTreeViewStyles); break;
    default: break;
  }
  names.insert(names.end(), own.begin(), own.end());
  return names;
}

// Pads with leading zeros: 10 with 8 digits gives 0x0000000A. Prefix, 8 digits and the ending zero
// take 11 of the 16 places.
std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
  return text;
}

// Removes only spaces and tabs; a line break stays and makes the token unknown to ParseStyle.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A decimal or 0x-hexadecimal unsigned 32-bit number.
bool ParseNumber(const std::string& text, uint32_t& value) {
  if (text.empty()) return false;
  // The size must exceed 2, so a bare 0x is treated as decimal and fails on its x.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const size_t start = hex ? 2 : 0;
  uint64_t number = 0;
  for (size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    int digit = c >= '0' && c <= '9' ? c - '0' : -1;
    if (hex && digit < 0) {
      digit = c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    }
    if (digit < 0) return false;
    number = number * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    // Tested after each digit, so number is at most 0xFFFFFFFF before the next multiplication and
    // cannot overflow 64 bits. 4294967295 passes, 4294967296 fails.
    if (number > 0xFFFFFFFFull) return false;
  }
  value = static_cast<uint32_t>(number);
  return true;
}

// The position may not lie beyond the end, or compare throws std::out_of_range. A rest shorter
// than the prefix counts as different.
bool StartsWith(const std::string& text, size_t at, const char* prefix) {
  return text.compare(at, std::strlen(prefix), prefix) == 0;
}

// Case folding of the uninstaller: a to z and three Latin-1 letters.
char Fold(char c) {
  // char may be signed, and 0xE4 would then be negative and miss the comparisons below.
  const uint8_t byte = static_cast<uint8_t>(c);
  // The capital stands 32 lower in Latin-1: 0xE4 becomes 0xC4. Other letters beyond ASCII stay as
  // they are, so 0xFC does not match 0xDC.
  if ((byte >= 'a' && byte <= 'z') || byte == 0xE4 || byte == 0xE5 || byte == 0xF6)
    return static_cast<char>(byte - 32);
  return c;
}

size_t FindFolded(const std::string& text, const std::string& what, size_t from) {
  // Adding on the left avoids text.size() - what.size(), which would wrap round for a text shorter
  // than what.
  for (size_t at = from; at + what.size() <= text.size(); ++at) {
    size_t k = 0;
    while (k < what.size() && Fold(text[at + k]) == Fold(what[k])) ++k;
    if (k == what.size()) return at;
  }
  return std::string::npos;
}

}  // namespace

// Gives "" for 0, for negative codes and for codes past the table; callers take that as a type
// that gets no window.
std::string TypeName(int32_t type) {
  return type > 0 && type < kTypeCount ? kTypeNames[type] : "";
}

// Starts at 1 so that an empty name does not match the filler. Upper and lower case must match
// exactly.
bool TypeCode(const std::string& name, int32_t& type) {
  for (int32_t i = 1; i < kTypeCount; ++i) {
    if (name == kTypeNames[i]) {
      type = i;
      return true;
    }
  }
  return false;
}

std::string TypeNames() {
  std::string names;
  for (int32_t i = 1; i < kTypeCount; ++i) names += (i > 1 ? ", " : "") + std::string(kTypeNames[i]);
  return names;
}

std::string SubtypeName(uint32_t subtype) {
  switch (subtype) {
    case 0: return "text";
    case 2: return "empty";
    case 3: return "icon";
    case 4: return "bitmap";
    default: return "";
  }
}

bool SubtypeCode(const std::string& name, uint32_t& subtype) {
  // Lists just the codes that SubtypeName names. With an unnamed code such as 1 in the list, an
  // empty name would be taken for it. A new subtype has to be added in both places.
  for (uint32_t code : {0u, 2u, 3u, 4u}) {
    if (name == SubtypeName(code)) {
      subtype = code;
      return true;
    }
  }
  return false;
}

std::string PlacementName(uint32_t placement) {
  return placement < 9 ? kPlacementNames[placement] : "";
}

bool PlacementCode(const std::string& name, uint32_t& placement) {
  for (uint32_t i = 0; i < 9; ++i) {
    if (name == kPlacementNames[i]) {
      placement = i;
      return true;
    }
  }
  return false;
}

// Walks the names in table order, takes each that fits and clears its bits in left; what remains
// is written as one number. For a static, 0x50000001 gives "WS_CHILD | WS_VISIBLE | SS_CENTER". In
// 0x5000000A the kind 10 has no name, so the text ends in 0x0000000A. ParseStyle with the same
// kind and type gets the same number back.
std::string StyleText(uint32_t style, StyleKind kind, int32_t type) {
  std::string text;
  uint32_t left = style;
  std::vector<uint32_t> masksDone;
  for (const StyleName& name : StyleNames(kind, type)) {
    bool maskDone = false;
    for (uint32_t mask : masksDone) maskDone = maskDone || mask == name.mask;
    // Names of value 0 are passed over, as they would fit whenever their bits are clear.
    if (maskDone || name.value == 0 || (left & name.mask) != name.value) continue;
    text += (text.empty() ? "" : " | ") + std::string(name.name);
    left &= ~name.mask;
    masksDone.push_back(name.mask);
  }
  if (left != 0) text += (text.empty() ? "" : " | ") + Hex(left, 8);
  // ParseStyle refuses an empty text, so a style without bits is written as 0.
  return text.empty() ? "0" : text;
}

// Takes names and numbers in any order, joined by "|": "WS_CHILD | 0x10000000 | SS_CENTER" gives
// 0x50000001 for a static. Which names count depends on kind and type, so SS_CENTER is unknown for
// an edit control. style is set only when every part is known, error only when one is not.
bool ParseStyle(const std::string& text, StyleKind kind, int32_t type, uint32_t& style,
                std::string& error) {
  const std::vector<StyleName> names = StyleNames(kind, type);
  uint32_t value = 0;
  size_t start = 0;
  for (;;) {
    const size_t bar = text.find('|', start);
    const std::string token =
        Trim(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    uint32_t bits = 0;
    bool known = ParseNumber(token, bits);
    for (const StyleName& name : names) {
      if (!known && token == name.name) {
        bits = name.value;
        known = true;
      }
    }
    if (!known) {
      const std::string what = kind == kExtendedStyle ? "an extended window style"
                               : kind == kWindowStyle ? "a style of the window"
                                                      : "a style of " + TypeName(type) + " controls";
      // An empty text, a bar at either end and two bars in a row all lead to an empty token.
      error = token.empty() ? "has an empty part between \"|\" signs"
                            : "\"" + token + "\" is not " + what + " or a number";
      return false;
    }
    value |= bits;
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  style = value;
  return true;
}

// A colour holds red in its lowest byte, as a Windows COLORREF does, so 0x000080FF is written
// #FF8000. The sentinels are compared first, before the value is taken as a colour.
std::string ColourText(uint32_t colour) {
  switch (colour) {
    case template_format::kWindowTextSentinel: return "windowText";
    case template_format::kWindowSentinel: return "window";
    case template_format::kButtonFaceSentinel: return "buttonFace";
    case template_format::kTransparentSentinel: return "transparent";
    default: break;
  }
  // Six digits would drop a top byte that is not zero, so such a value is written with all eight.
  if (colour >> 24) return Hex(colour, 8);
  // Exactly enough for the sign, six digits and the ending zero.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF,
                (colour >> 16) & 0xFF);
  return text;
}

bool ParseColour(const std::string& text, uint32_t& colour, std::string& error) {
  const struct {
    const char* name;
    uint32_t value;
  } sentinels[] = {{"windowText", template_format::kWindowTextSentinel},
                   {"window", template_format::kWindowSentinel},
                   {"buttonFace", template_format::kButtonFaceSentinel},
                   {"transparent", template_format::kTransparentSentinel}};
  for (const auto& sentinel : sentinels) {
    if (text == sentinel.name) {
      colour = sentinel.value;
      return true;
    }
  }
  uint32_t rgb = 0;
  // The size of 7 demands six digits after the sign, and the 0x put in front makes ParseNumber
  // read them as hexadecimal.
  if (text.size() == 7 && text[0] == '#' && ParseNumber("0x" + text.substr(1), rgb)) {
    // Swaps red and blue: #FF8000 is read as 0xFF8000 and stored as 0x000080FF, green staying in
    // the middle byte.
    colour = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
    return true;
  }
  // The 0x is required, so a decimal number such as 255 is refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
      ParseNumber(text, colour))
    return true;
  error = "\"" + text +
          "\" is not a colour: write #RRGGBB, windowText, window, buttonFace, transparent or a "
          "0x number";
  return false;
}

// The start of a tag is enough, even without a number or a closing bracket.
bool HoldsLanguageTag(const std::string& text) {
  return text.find("<LangID=") != std::string::npos || text.find("</LangID=") != std::string::npos;
}

// Puts nothing between the variants, the form SplitLanguageVariants requires. The texts are not
// checked: one that holds a tag, or a language given twice, does not come back from there as it
// was.
std::string JoinLanguageVariants(const std::vector<std::pair<int32_t, std::string>>& variants) {
  std::string text;
  for (const auto& variant : variants) {
    const std::string id = std::to_string(variant.first);
    text += "<LangID=" + id + ">" + variant.second + "</LangID=" + id + ">";
  }
  return text;
}

// Succeeds only when the text is nothing but variants, one directly after another. They are
// gathered in found, so variants keeps its old content on failure.
bool SplitLanguageVariants(const std::string& text,
                           std::vector<std::pair<int32_t, std::string>>& variants) {
  std::vector<std::pair<int32_t, std::string>> found;
  size_t at = 0;
  while (at < text.size()) {
    if (!StartsWith(text, at, "<LangID=")) return false;
    const size_t close = text.find('>', at);
    if (close == std::string::npos) return false;
    // The opening mark has 8 characters. For a first variant of language 1, close is 9, the id is
    // the character at 8 and the body starts at 10.
    const std::string id = text.substr(at + 8, close - at - 8);
    // Only the form JoinLanguageVariants writes: an optional minus, digits, no leading zero.
    const bool negative = !id.empty() && id[0] == '-';
    const std::string digits = negative ? id.substr(1) : id;
    uint32_t magnitude = 0;
    // The limits are those of int32_t: 2147483647, or 2147483648 after a minus. Other spellings,
    // such as 01 or -0, would change when written again.
    if (digits.empty() || (digits[0] == '0' && digits.size() > 1) ||
        digits.find_first_not_of("0123456789") != std::string::npos ||
        !ParseNumber(digits, magnitude) || magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu) ||
        (negative && magnitude == 0))
      return false;
    // Negating as unsigned avoids signed overflow for -2147483648, whose magnitude does not fit
    // int32_t.
    const int32_t language =
        negative ? static_cast<int32_t>(0u - magnitude) : static_cast<int32_t>(magnitude);
    const std::string closing = "</LangID=" + id + ">";
    // The closing tag must repeat the same id. Another variant's closing tag is passed over here
    // and then found in the body by HoldsLanguageTag.
    const size_t end = text.find(closing, close + 1);
    if (end == std::string::npos) return false;
    for (const auto& earlier : found) {
      if (earlier.first == language) return false;  // only the first would ever show
    }
    const std::string body = text.substr(close + 1, end - close - 1);
    // A variant holding a tag of its own would read differently.
    if (HoldsLanguageTag(body)) return false;
    found.emplace_back(language, body);
    at = end + closing.size();
  }
  // Only an empty text gets here without a variant.
  if (found.empty()) return false;
  variants = found;
  return true;
}

// Nothing is escaped: a double quote in either string ends it early on reading, and
// SplitHyperlinkMarkup then returns false.
std::string HyperlinkMarkup(const std::string& displayText, const std::string& target) {
  return "hyperlink:text=\"" + displayText + "\" link=\"" + target + "\"";
}

// Accepts only text that HyperlinkMarkup would write again byte for byte. Capitals in the keys or
// extra characters between the parts still make a link for ReadHyperlinkMarkup, but rebuilding
// such text would change it.
bool SplitHyperlinkMarkup(const std::string& text, std::string& displayText,
                          std::string& target) {
  std::string shown, link;
  if (!ReadHyperlinkMarkup(text, shown, link)) return false;
  if (HyperlinkMarkup(shown, link) != text) return false;
  displayText = shown;
  target = link;
  return true;
}

// Letters of the keys may be in either case and other characters may stand between the parts, but
// the link must follow the text. In hyperlink:text="Site" link="page" the keys are found at 10 and
// 22, and the values start at 16 and 28.
bool ReadHyperlinkMarkup(const std::string& text, std::string& displayText, std::string& target) {
  if (FindFolded(text, "hyperlink:", 0) != 0) return false;
  const size_t textKey = FindFolded(text, "text=\"", 10);
  if (textKey == std::string::npos) return false;
  // Each key is 6 characters long with its opening quote, so the value starts 6 further on. It may
  // be empty.
  const size_t textEnd = text.find('"', textKey + 6);
  if (textEnd == std::string::npos) return false;
  const size_t linkKey = FindFolded(text, "link=\"", textEnd + 1);
  if (linkKey == std::string::npos) return false;
  const size_t linkEnd = text.find('"', linkKey + 6);
  if (linkEnd == std::string::npos) return false;
  displayText = text.substr(textKey + 6, textEnd - textKey - 6);
  target = text.substr(linkKey + 6, linkEnd - linkKey - 6);
  return true;
}

// Goes by the first bytes, then checks the structure. bitmapFile and iconFile tell what the data
// claims to be, bitmap and icon that it passed the checks here; description gives the reason when
// it did not.
ImageKind DescribeImage(const std::string& bytes) {
  ImageKind kind;
  const std::string size = ", " + std::to_string(bytes.size()) + " bytes";
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    kind.bitmapFile = true;
    // The file header of 14 bytes and the info header of 40 make 54, which covers every fixed
    // offset read below.
    if (bytes.size() < 54) {
      kind.description = "bitmap cut short (" + std::to_string(bytes.size()) + " bytes)";
      return kind;
    }
    const uint32_t headerSize = ReadLE32(bytes, 14);
    const int32_t width = static_cast<int32_t>(ReadLE32(bytes, 18));
    const int32_t height = static_cast<int32_t>(ReadLE32(bytes, 22));
    const uint32_t bitCount = ReadLE16(bytes, 28);
    const uint32_t compression = ReadLE32(bytes, 30);
    const uint32_t sizeImage = ReadLE32(bytes, 34);
    const uint32_t clrUsed = ReadLE32(bytes, 46);
    // Size and depth are recorded before the checks, so a bitmap that is refused below has them
    // too.
    kind.sizeRead = true;
    kind.width = width;
    kind.height = height;
    kind.bitsPerPixel = bitCount;
    const std::string shape = std::to_string(width) + " x " + std::to_string(height) + ", " +
                              std::to_string(bitCount) + " bits per pixel";
    if (headerSize != 40) {
      kind.description = "bitmap with a " + std::to_string(headerSize) +
                         "-byte header, which the uninstaller does not read (it reads 40)";
      return kind;
    }
    uint64_t needed = 0;
    const bool sized = compression == 1 || compression == 2;  // run-length data
    const bool plain = compression == 0 || compression == 3;
    const bool bitsKnown = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 ||
                           bitCount == 24 || bitCount == 32;
    // A negative height marks rows stored from the top down and is accepted, except INT32_MIN,
    // which has no positive counterpart in 32 bits. Run-length data needs sizeImage, as its length
    // does not follow from width and height.
    if (width <= 0 || height == 0 || height == INT32_MIN || !(sized || (plain && bitsKnown)) ||
        (sized && sizeImage == 0)) {
      kind.description = "bitmap of a form the uninstaller does not read (" + shape +
                         ", compression " + std::to_string(compression) + ")";
      return kind;
    }
    if (sized) {
      needed = sizeImage;
    } else {
      const uint64_t rows = static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);
      // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 is 8, and
      // times 4 that is 32 bytes. The product fits 64 bits even at the greatest width and height.
      needed = ((static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4) * rows;
      if (compression == 3 && needed < 12) needed = 12;
    }
    // Up to 8 bits, clrUsed gives the number of palette entries, and 0 means all of them: 256 for
    // 8 bits. The shift is reached only for those small depths.
    const uint64_t colours = bitCount > 8 ? 0 : clrUsed ? clrUsed : (1u << bitCount);
    // An 8-bit bitmap of 100 x 50 with clrUsed 0 needs 54 + 1024 + 5000 = 6078 bytes. Extra bytes
    // at the end are accepted.
    if (54 + 4 * colours + needed > bytes.size()) {
      kind.description = "bitmap " + shape + " whose colours or pixels run past its " +
                         std::to_string(bytes.size()) + " bytes";
      return kind;
    }
    kind.bitmap = true;
    kind.description = "bitmap " + shape + size;
    return kind;
  }
  if (bytes.size() >= 6 && ReadLE16(bytes, 0) == 0 && ReadLE16(bytes, 2) == 1) {
    const uint32_t count = ReadLE16(bytes, 4);
    kind.iconFile = true;
    kind.imageCount = count;
    // The width and height kept in kind are those of the first image in the file.
    if (bytes.size() >= 8) {
      const uint32_t w = static_cast<uint8_t>(bytes[6]), h = static_cast<uint8_t>(bytes[7]);
      kind.sizeRead = true;
      // One byte cannot hold 256, so icon files write it as 0.
      kind.width = static_cast<int32_t>(w ? w : 256);
      kind.height = static_cast<int32_t>(h ? h : 256);
    }
    std::string sizes;
    // Entries of 16 bytes follow the 6-byte header. The second test keeps the reads inside bytes
    // when count promises more entries than there are.
    for (uint32_t i = 0; i < count && 6 + 16 * (i + 1) <= bytes.size(); ++i) {
      const uint32_t w = static_cast<uint8_t>(bytes[6 + 16 * i]);
      const uint32_t h = static_cast<uint8_t>(bytes[6 + 16 * i + 1]);
      sizes += (i ? ", " : "") + std::to_string(w ? w : 256) + " x " + std::to_string(h ? h : 256);
    }
    // The whole directory must be present: two images need 6 + 32 = 38 bytes. The image data
    // behind it is not checked.
    kind.icon = count > 0 && 6 + 16 * count <= bytes.size();
    kind.description = kind.icon ? "icon file with " + std::to_string(count) +
                                       (count == 1 ? " image (" : " images (") + sizes + ")" + size
                                 : "icon file cut short" + size;
    return kind;
  }
  // Empty input ends up here as well, since both branches above test the size first.
  kind.description = "neither a bitmap nor an icon" + size;
  return kind;
}

}  // namespace template_names
