#include "window/template_checks.h"

#include <set>
#include <vector>

#include "window/template_block.h"
#include "window/template_names.h"

using namespace template_format;
using namespace template_names;

namespace {

// Extends a place by one step: "/interface/window" and "style" give "/interface/window/style". The
// slash is added here, so neither part should bring one at the joint.
std::string Under(const std::string& place, const std::string& key) { return place + "/" + key; }

bool IsStatic(const TemplateControl& c) { return c.type == kStaticControl; }
bool IconStatic(const TemplateControl& c) { return IsStatic(c) && c.subtype == kStaticIcon; }
bool BitmapStatic(const TemplateControl& c) { return IsStatic(c) && c.subtype == kStaticBitmap; }

// The uninstaller's language rule finds some variant in the text but none for language 1, so
// every other language shows the whole text, tags and all.
bool VariantsWithoutFallback(const std::string& text) {
  const size_t open = text.find("<LangID=");
  if (open == std::string::npos) return false;
  // The closing bracket is part of the search, so a variant for language 1031 does not pass as one
  // for language 1.
  const size_t fallback = text.find("<LangID=1>");
  // The search starts at the opening tag, so a closing tag that stands before it does not count.
  return fallback == std::string::npos || text.find("</LangID=1>", fallback) == std::string::npos;
}

// Markup that the uninstaller would read as a link on a plain static, in the text or any of
// its language variants.
bool HoldsLinkMarkup(const std::string& text) {
  // ReadHyperlinkMarkup needs somewhere to put its results; only its yes or no matters here.
  std::string shown, target;
  if (ReadHyperlinkMarkup(text, shown, target)) return true;
  std::vector<std::pair<int32_t, std::string>> variants;
  if (!SplitLanguageVariants(text, variants)) return false;
  for (const auto& variant : variants) {
    if (ReadHyperlinkMarkup(variant.second, shown, target)) return true;
  }
  return false;
}

void CheckControl(const TemplateControl& c, const std::string& place,
                  const std::vector<ImageRecord>& images, Warnings& warnings) {
  if (c.type != 12 && TypeName(c.type).empty())
    AddWarning(&warnings, "control-type", Under(place, "type"),
               "type " + std::to_string(c.type) + " gets no window");
  if (!(c.style & kChildStyle))
    AddWarning(&warnings, "control-style", Under(place, "style"),
               "lacks WS_CHILD: the control becomes a window of its own beside the uninstaller's");
  if (IsStatic(c) && c.subtype == kStaticNoText && !c.text.empty())
    AddWarning(&warnings, "control-text", Under(place, "text"),
               "a static of subtype empty shows no text");
  if (HoldsLinkMarkup(c.text)) {
    if (!IsStatic(c))
      AddWarning(&warnings, "link-markup", Under(place, "text"),
                 "only statics become links: this control shows the markup");
    else if (c.extendedStyle & kBoldStaticMark)
      AddWarning(&warnings, "link-markup", Under(place, "text"),
                 "bold statics never become links: this one shows the markup");
  }
  if (VariantsWithoutFallback(c.text))
    AddWarning(&warnings, "language-fallback", Under(place, "text"),
               "has no variant for language 1: in other languages the control shows all "
               "variants, tags and all");
  if (IconStatic(c) && (c.style & kStaticKindMask) != kIconStaticStyle)
    AddWarning(&warnings, "image-style", Under(place, "style"),
               "an icon static shows its icon only with SS_ICON");
  if (BitmapStatic(c) && (c.style & kStaticKindMask) != kBitmapStaticStyle)
    AddWarning(&warnings, "image-style", Under(place, "style"),
               "a bitmap static shows its bitmap only with SS_BITMAP");

  if (!ShowsImage(c)) {
    if (c.imageId != kNoImage)
      AddWarning(&warnings, "control-image", Under(place, "image"),
                 "only icon and bitmap statics and buttons with BS_BITMAP show an image");
    return;
  }
  // The uninstaller's own icon, or no image: nothing to look up.
  if (!ShowsBlockImage(c)) return;
  const ImageRecord* found = nullptr;
  for (const ImageRecord& image : images) {
    if (!found && image.id == c.imageId) found = &image;
  }
  if (!found) {
    AddWarning(&warnings, "control-image", Under(place, "image"),
               "image " + std::to_string(c.imageId) +
                   " is not among the images: the control shows none");
    return;
  }
  const ImageKind kind = DescribeImage(found->bytes);
  if (IconStatic(c) ? !kind.icon : !kind.bitmap)
    AddWarning(&warnings, "control-image", Under(place, "image"),
               std::string("the control needs ") + (IconStatic(c) ? "an icon" : "a bitmap") +
                   ", but image " + std::to_string(c.imageId) + " is " + kind.description);
}

}  // namespace

void FindTemplateWarnings(const std::string& templateBlock, const std::string& imagesBlock,
                          Warnings& warnings) {
  const std::string windowPlace = "/interface/window";
  WindowTemplate window;
  std::vector<ImageRecord> images;
  std::vector<std::string> notes;
  std::string error;
  ParseImagesBlock(imagesBlock, images, error, &notes);
  const bool readable =
      !templateBlock.empty() && ParseTemplateBlock(templateBlock, window, error, &notes);
  if (readable) {
    if (!(window.style & kVisibleStyle))
      AddWarning(&warnings, "window-style", Under(windowPlace, "style"),
                 "lacks WS_VISIBLE: the uninstaller gives the template no parent window, so no "
                 "window appears");
    if (window.style & kChildStyle)
      AddWarning(&warnings, "window-style", Under(windowPlace, "style"),
                 "has WS_CHILD: a window without a parent cannot be a child, so none appears");
    if (window.placement > 8)
      AddWarning(&warnings, "window-placement", Under(windowPlace, "placement"),
                 "placement " + std::to_string(window.placement) +
                     " has no meaning: the window is placed top left");
    if (window.faceName.size() > 31)
      AddWarning(&warnings, "font-face", Under(windowPlace, "font/face"),
                 "is " + std::to_string(window.faceName.size()) +
                     " bytes long: Windows looks fonts up by their first 31");
    // The reading as the uninstaller's stops at its most controls: count them all.
    WindowTemplate whole;
    std::string wholeError;
    if (ParseTemplateBlock(templateBlock, whole, wholeError) &&
        whole.controls.size() > kMostTemplateControls)
      AddWarning(&warnings, "control-count", Under(windowPlace, "controls"),
                 "holds " + std::to_string(whole.controls.size()) +
                     " controls: the uninstaller reads the first " +
                     std::to_string(kMostTemplateControls) + " and ignores the rest");
    for (size_t i = 0; i < window.controls.size(); ++i)
      CheckControl(window.controls[i], Under(windowPlace, "controls/" + std::to_string(i)), images,
                   warnings);
  }
  std::set<int32_t> ids;
  for (size_t i = 0; i < images.size(); ++i) {
    const std::string place = "/interface/images/" + std::to_string(i);
    if (!ids.insert(images[i].id).second)
      AddWarning(&warnings, "image-id", Under(place, "id"),
                 "image " + std::to_string(images[i].id) +
                     " is listed before: controls only ever show the first");
    const ImageKind kind = DescribeImage(images[i].bytes);
    if (!kind.bitmap && !kind.icon)
      AddWarning(&warnings, "image-kind", place,
                 "is " + kind.description + ": no control can show it");
  }
}
