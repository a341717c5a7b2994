/*
 * Writes a window template and its images block as indented text, and carries on when either
 * cannot be parsed. DescribeTemplateAndImages parses the images first, because the control lines
 * refer to them, then prints the window, its controls and the images. The parsers and ImageUse add
 * their remarks to one shared list of notes, which is printed last so that it does not break up
 * the listing.
 */
#include "template_dump.h"

#include <sstream>

#include "template_block.h"
#include "template_names.h"
#include "uninstall_block.h"

using namespace template_names;

namespace {

std::string Shown(const std::string& text) { return QuoteBytes(text, false); }

// Bits 0 and 1 have words; if any other bit is set, the whole number is added as well. Flags 5
// give " bold (flags 5)".
std::string FontText(const WindowTemplate& window) {
  std::string text = Shown(window.faceName) + " " + std::to_string(window.fontSize) + " pt";
  if (window.fontFlags & 1) text += " bold";
  if (window.fontFlags & 2) text += " italic";
  if (window.fontFlags & ~3u) text += " (flags " + std::to_string(window.fontFlags) + ")";
  return text;
}

// Variants are tried first because each of them may hold a link of its own. An empty result means
// plain text, and the caller then adds no parentheses.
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

// If an id occurs twice, the first record wins. The pointer leads into the given vector and holds
// only while that is unchanged; null means no such image.
const ImageRecord* FindImage(const std::vector<ImageRecord>& images, int32_t id) {
  for (const ImageRecord& image : images) {
    if (image.id == id) return &image;
  }
  return nullptr;
}

// What the control shows of the images, when it shows one.
std::string ImageUse(const TemplateControl& control, const std::vector<ImageRecord>& images,
                     std::vector<std::string>& notes, size_t index) {
  // Three kinds of control can show an image, and the tests below depend on which one this is. For
  // the rest the result is empty and the image id is ignored.
  const bool iconStatic = control.type == 1 && control.subtype == 3;
  const bool bitmapStatic = control.type == 1 && control.subtype == 4;
  const bool bitmapButton = control.type == 2 && (control.style & 0x80);
  if (!iconStatic && !bitmapStatic && !bitmapButton) return "";
  // The index counts from 0, while the listing numbers controls from 1; adding 1 makes a note
  // point at the right line.
  const std::string place = "control " + std::to_string(index + 1);
  // Must come before the next test, which also matches -1. On an icon static -1 stands for the
  // uninstaller's icon, on a bitmap static for no image, and -2 means no image on both. A bitmap
  // button has no such special ids, so its -1 is looked up like any other.
  if (iconStatic && control.imageId == -1) return ", shows the uninstaller's own icon";
  if ((iconStatic || bitmapStatic) && (control.imageId == -1 || control.imageId == -2))
    return ", shows no image";
  const ImageRecord* image = FindImage(images, control.imageId);
  if (!image) {
    notes.push_back(place + " shows image " + std::to_string(control.imageId) +
                    ", which the images block lacks");
    return ", image " + std::to_string(control.imageId) + " (missing)";
  }
  const ImageKind kind = DescribeImage(image->bytes);
  // Only the icon static wants an icon; the bitmap static and the bitmap button both want a
  // bitmap. A mismatch adds a note, and the control's line still names the image.
  if (iconStatic ? !kind.icon : !kind.bitmap)
    notes.push_back(place + " needs " + (iconStatic ? "an icon" : "a bitmap") + " but image " +
                    std::to_string(control.imageId) + " is " + kind.description);
  return ", image " + std::to_string(control.imageId);
}

}  // namespace

std::string DescribeTemplateAndImages(const std::string& templateBlock,
                                      const std::string& imagesBlock, const std::string& indent) {
  std::ostringstream out;
  std::vector<std::string> notes;
  std::vector<ImageRecord> images;
  std::string error;
  // A failure here becomes a note and does not end the dump. The message has to be stored now,
  // because the template parser below is given the same error string.
  if (!ParseImagesBlock(imagesBlock, images, error, &notes)) notes.push_back(error);

  out << indent << "dialog-template block: " << templateBlock.size() << " bytes";
  WindowTemplate window;
  if (templateBlock.empty()) {
    out << ": none, so the uninstaller shows no window\n";
  } else if (!ParseTemplateBlock(templateBlock, window, error, &notes)) {
    // The line already starts with this label, so it is cut from the parser's message where it
    // would appear twice.
    const std::string prefix = "dialog-template block: ";
    if (error.compare(0, prefix.size(), prefix) == 0) error.erase(0, prefix.size());
    out << ": " << error << ", so the uninstaller shows no window\n";
  } else {
    out << ", format version " << window.version << "\n";
    out << indent << "  window: " << Shown(window.caption) << ", style "
        << StyleText(window.style, kWindowStyle, 0) << ", extended style "
        << StyleText(window.extendedStyle, kExtendedStyle, 0) << "\n";
    // A placement code without a name is shown as topLeft, together with the code.
    const std::string placement = PlacementName(window.placement);
    out << indent << "    placed " << (placement.empty() ? "topLeft (code " +
                                           std::to_string(window.placement) + ")" : placement)
        << " with offset (" << window.x << ", " << window.y << "), size " << window.width
        << " x " << window.height << ", font " << FontText(window) << "\n";
    if (!(window.style & 0x10000000))
      notes.push_back("the window lacks WS_VISIBLE: the uninstaller, which gives no parent "
                      "window, then shows none");
    out << indent << "  controls: " << window.controls.size() << "\n";
    for (size_t i = 0; i < window.controls.size(); ++i) {
      const TemplateControl& c = window.controls[i];
      const std::string type = TypeName(c.type);
      out << indent << "    " << (i + 1) << ". "
          << (type.empty() ? "type " + std::to_string(c.type) + " (no window)" : type);
      // Type 1 states its subtype even when it is 0; other types mention one only when it is not
      // 0.
      if (c.type == 1) {
        const std::string subtype = SubtypeName(c.subtype);
        out << " (" << (subtype.empty() ? "subtype " + std::to_string(c.subtype) : subtype)
            << ")";
      } else if (c.subtype) {
        out << " (subtype " << c.subtype << ")";
      }
      // An id with all 32 bits set is written as -1, the usual id of static controls, rather than
      // 4294967295.
      out << ", id " << (c.id == 0xFFFFFFFFu ? std::string("-1") : std::to_string(c.id)) << ", at (" << c.x << ", " << c.y << "), " << c.width << " x "
          << c.height << "\n";
      // On type 1 the top bit marks bold text and is no window style, so it is masked out here and
      // reported as ", bold" below. 0x80000020 gives the extended style 0x20 and bold. Other types
      // keep all their bits.
      const uint32_t extended = c.type == 1 ? c.extendedStyle & 0x7FFFFFFF : c.extendedStyle;
      out << indent << "       style " << StyleText(c.style, kControlStyle, c.type);
      if (extended) out << ", extended style " << StyleText(extended, kExtendedStyle, 0);
      if (c.type == 1 && (c.extendedStyle & 0x80000000)) out << ", bold";
      out << ", colours " << ColourText(c.textColour) << " on " << ColourText(c.backgroundColour)
          << ImageUse(c, images, notes, i) << "\n";
      // A type 1 control gets a text line even when its text is empty; other controls get one only
      // when they have text.
      if (!c.text.empty() || c.type == 1) {
        out << indent << "       text " << Shown(c.text);
        const std::string meaning = TextMeaning(c.text);
        if (!meaning.empty()) out << " (" << meaning << ")";
        out << "\n";
      }
    }
  }

  out << indent << "images block: " << imagesBlock.size() << " bytes, " << images.size()
      << (images.size() == 1 ? " image\n" : " images\n");
  for (const ImageRecord& image : images) {
    out << indent << "  " << image.id << ": " << DescribeImage(image.bytes).description << "\n";
  }
  // Has to follow the loop over the controls, since ImageUse may still add notes there.
  for (const std::string& note : notes) out << indent << "note: " << note << "\n";
  return out.str();
}
