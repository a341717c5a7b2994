/*
 * Turns a dialog-template block into indented lines for a reader. DescribeWindow parses the block,
 * prints two lines for the window and two or three for each control, and takes the names of types,
 * styles, placements and colours from template_names. A type, subtype or placement without a name
 * is printed with its number. TextMeaning and ImageUse add what a control's text and image id
 * amount to.
 */
#include "window/template_dump.h"

#include <sstream>

#include "block/byte_text.h"
#include "window/template_block.h"
#include "window/template_names.h"

using namespace template_format;
using namespace template_names;

namespace {

std::string Shown(const std::string& text) { return QuoteBytes(text); }

std::string FontText(const WindowTemplate& window) {
  std::string text = Shown(window.faceName) + " " + std::to_string(window.fontSize) + " pt";
  if (window.fontFlags & kBoldFont) text += " bold";
  if (window.fontFlags & kItalicFont) text += " italic";
  // Any bit besides bold and italic makes the whole flags value appear, known bits included, so
  // the number equals the field.
  if (window.fontFlags & ~static_cast<uint32_t>(kBoldFont | kItalicFont)) text += " (flags " + std::to_string(window.fontFlags) + ")";
  return text;
}

// Returns "" for plain text, which tells DescribeWindow to leave the brackets out. Each language
// variant may be a link of its own, so each is tried separately.
std::string TextMeaning(const std::string& text) {
  std::vector<std::pair<int32_t, std::string>> variants;
  std::string shown, target;
  if (SplitLanguageVariants(text, variants)) {
    std::string out = "variants";
    for (const auto& variant : variants) {
      out += " " + std::to_string(variant.first) + ": " + Shown(variant.second);
      if (ReadHyperlinkMarkup(variant.second, shown, target))
        out += " (link to " + Shown(target) + ", shows " + Shown(shown) + ")";
    }
    return out;
  }
  if (ReadHyperlinkMarkup(text, shown, target))
    return "link to " + Shown(target) + ", shows " + Shown(shown);
  return "";
}

// Which image the control shows, when its kind shows one.
std::string ImageUse(const TemplateControl& control) {
  // The other answers start with a comma, because they are appended to the line with the colours.
  if (!ShowsImage(control)) return "";
  if (ShowsBlockImage(control)) return ", shows image " + std::to_string(control.imageId);
  if (control.subtype == kStaticIcon && control.imageId == kOwnIconImage)
    return ", shows the uninstaller's own icon";
  return ", shows no image";
}

}  // namespace

std::string DescribeWindow(const std::string& templateBlock, const std::string& indent) {
  WindowTemplate window;
  std::vector<std::string> notes;
  std::string error;
  // Nothing has been written at this point, so an unreadable block gives "" and not half a window.
  if (templateBlock.empty() || !ParseTemplateBlock(templateBlock, window, error, &notes)) return "";
  std::ostringstream out;
  out << indent << "window: " << Shown(window.caption) << ", style "
      << StyleText(window.style, kWindowStyle, 0) << ", extended style "
      << StyleText(window.extendedStyle, kExtendedStyle, 0) << "\n";
  const std::string placement = PlacementName(window.placement);
  // Placement 12 has no name and prints as "topLeft (code 12)".
  out << indent << "  placed "
      << (placement.empty() ? "topLeft (code " + std::to_string(window.placement) + ")" : placement)
      << " with offset (" << window.x << ", " << window.y << "), size " << window.width << " x "
      << window.height << ", font " << FontText(window) << "\n";
  for (size_t i = 0; i < window.controls.size(); ++i) {
    const TemplateControl& c = window.controls[i];
    const std::string type = TypeName(c.type);
    out << indent << "control " << (i + 1) << ": "
        << (type.empty() ? "type " + std::to_string(c.type) + " (no window)" : type);
    if (c.type == kStaticControl) {
      const std::string subtype = SubtypeName(c.subtype);
      out << " (" << (subtype.empty() ? "subtype " + std::to_string(c.subtype) : subtype) << ")";
    } else if (c.subtype) {
      out << " (subtype " << c.subtype << ")";
    }
    // An id with all bits set is -1 as a signed number, the usual id of statics that need none,
    // and is shown that way.
    out << ", id " << (c.id == 0xFFFFFFFFu ? std::string("-1") : std::to_string(c.id)) << ", at ("
        << c.x << ", " << c.y << "), " << c.width << " x " << c.height << "\n";
    const bool bold = c.type == kStaticControl && (c.extendedStyle & kBoldStaticMark);
    // The bold mark is taken out before the extended style is named and printed as a word of its
    // own. On a control that is no static it stays in as an ordinary bit.
    const uint32_t extended = bold ? c.extendedStyle & ~kBoldStaticMark : c.extendedStyle;
    out << indent << "  style " << StyleText(c.style, kControlStyle, c.type);
    if (extended) out << ", extended style " << StyleText(extended, kExtendedStyle, 0);
    if (bold) out << ", bold";
    out << ", colours " << ColourText(c.textColour) << " on " << ColourText(c.backgroundColour)
        << ImageUse(c) << "\n";
    if (!c.text.empty()) {
      out << indent << "  text " << Shown(c.text);
      // Only a static that is not bold becomes a link, so TextMeaning is asked for those alone.
      // The raw text is printed in either case.
      const std::string meaning = bold || c.type != kStaticControl ? "" : TextMeaning(c.text);
      if (!meaning.empty()) out << " (" << meaning << ")";
      out << "\n";
    }
  }
  return out.str();
}
