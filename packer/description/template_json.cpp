/*
 * Translates the window and images of a description to their binary blocks and back. For reading,
 * WindowReader walks the JSON object into a WindowTemplate, which BuildTemplateBlock turns into
 * bytes; the first wrong value ends the walk with a DescriptionError that carries its place. For
 * writing, a block is parsed, rebuilt and compared, and null is returned when the readable form
 * would not give the same bytes. Both directions share the default constants and the key names, so
 * a change to one side's defaults or keys needs the same change on the other.
 */
#include "description/template_json.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "block/byte_text.h"
#include "description/description_keys.h"
#include "window/template_block.h"
#include "window/template_names.h"

using namespace template_format;
using namespace template_names;

namespace {

// These three defaults serve both directions: the reader fills them in for absent keys and the
// writer leaves out equal values. Changing one alters the meaning of descriptions already written
// without the key.
const uint32_t kDefaultControlStyle = kChildStyle | kVisibleStyle;
const uint32_t kDefaultTextColour = kWindowTextSentinel;
const uint32_t kDefaultBackground = kButtonFaceSentinel;

bool IsStatic(int32_t type) { return type == kStaticControl; }

// Holds only a reference to the fields, which carry the code page for texts, so they must outlive
// the reader. Number, hex and key checks are static and need no state.
class WindowReader {
 public:
  explicit WindowReader(const DescriptionFields& fields) : f_(fields) {}

  // Reads the version before everything else, because the skipped list here and two keys of each
  // control are allowed only for certain versions. Style, width, height and font are required;
  // other absent keys leave the field at WindowTemplate's own default.
  WindowTemplate Window(const Json& value, const std::string& place) {
    F::Object(value, place, DescriptionKeys("window"));
    WindowTemplate window;
    if (value.contains("version"))
      window.version = F::Unsigned32(value["version"], Member(place, "version"));
    if (value.contains("skipped")) {
      const std::string listPlace = Member(place, "skipped");
      // Presence alone is refused below version 3, even for an empty list.
      if (window.version < 3)
        throw DescriptionError(listPlace, "only templates of version 3 and later have a skipped list");
      ForEach(value, place, "skipped", [&](const Json& record, const std::string& recordPlace) {
        std::string bytes = F::Hex(record, recordPlace);
        if (bytes.size() < 4)
          throw DescriptionError(recordPlace,
                                 "a skipped record holds at least 4 bytes (its length plus 4)");
        window.skippedRecords.push_back(bytes);
      });
    }
    window.style = Style(F::Required(value, place, "style"), Member(place, "style"), kWindowStyle, 0);
    if (value.contains("extendedStyle"))
      window.extendedStyle =
          Style(value["extendedStyle"], Member(place, "extendedStyle"), kExtendedStyle, 0);
    if (value.contains("reserved")) {
      const std::string reservedPlace = Member(place, "reserved");
      const Json& reserved = value["reserved"];
      // Both numbers or neither: the writer also gives the pair as one array, even when one of
      // them is zero.
      if (!reserved.is_array() || reserved.size() != 2)
        throw DescriptionError(reservedPlace, F::MustBe("an array of two numbers", reserved));
      window.reserved1 = F::Unsigned32(reserved[0], Element(reservedPlace, 0));
      window.reserved2 = F::Unsigned32(reserved[1], Element(reservedPlace, 1));
    }
    if (value.contains("placement")) {
      const std::string placementPlace = Member(place, "placement");
      const Json& placement = value["placement"];
      if (placement.is_string()) {
        if (!PlacementCode(placement.get<std::string>(), window.placement))
          throw DescriptionError(placementPlace,
                                 Excerpt(placement.get<std::string>()) +
                                     " is not a placement (topLeft, topCentre, topRight, "
                                     "middleLeft, centre, middleRight, bottomLeft, "
                                     "bottomCentre, bottomRight)");
      } else {
        window.placement = F::Unsigned32(placement, placementPlace);
      }
    }
    if (value.contains("x")) window.x = F::Signed32(value["x"], Member(place, "x"));
    if (value.contains("y")) window.y = F::Signed32(value["y"], Member(place, "y"));
    window.width = F::Signed32(F::Required(value, place, "width"), Member(place, "width"));
    window.height = F::Signed32(F::Required(value, place, "height"), Member(place, "height"));
    Font(F::Required(value, place, "font"), Member(place, "font"), window);
    if (value.contains("caption")) window.caption = f_.Text(value["caption"], Member(place, "caption"));
    ForEach(value, place, "controls", [&](const Json& control, const std::string& controlPlace) {
      window.controls.push_back(Control(control, controlPlace, window.version));
    });
    return window;
  }

 private:
  using F = DescriptionFields;
  const DescriptionFields& f_;

  // Visits the elements of the optional array object[key].
  template <typename Visit>
  static void ForEach(const Json& object, const std::string& place, const std::string& key,
                      Visit visit) {
    // Absent counts as empty, but null does not: it fails the array check below.
    if (!object.contains(key)) return;
    const std::string arrayPlace = Member(place, key);
    const Json& array = object[key];
    if (!array.is_array()) throw DescriptionError(arrayPlace, F::MustBe("an array", array));
    for (size_t i = 0; i < array.size(); ++i) visit(array[i], Element(arrayPlace, i));
  }

  // Stores the font in the window's own fields. The style bits come either from flags or from the
  // two booleans, where bold is 1 and italic is 2, so both give 3.
  void Font(const Json& value, const std::string& place, WindowTemplate& window) {
    F::Object(value, place, DescriptionKeys("font"));
    window.faceName = f_.Text(F::Required(value, place, "face"), Member(place, "face"));
    window.fontSize = static_cast<uint16_t>(F::Integer(F::Required(value, place, "size"),
                                                       Member(place, "size"), 0, 0xFFFF,
                                                       "unsigned 16-bit"));
    if (value.contains("flags")) {
      // Checks presence, so "bold": false beside flags is refused as well.
      if (value.contains("bold") || value.contains("italic"))
        throw DescriptionError(place, "give flags or bold and italic, not both");
      window.fontFlags = static_cast<uint16_t>(
          F::Integer(value["flags"], Member(place, "flags"), 0, 0xFFFF, "unsigned 16-bit"));
      return;
    }
    window.fontFlags = 0;
    if (value.contains("bold") && F::Bool(value["bold"], Member(place, "bold"))) window.fontFlags |= 1;
    if (value.contains("italic") && F::Bool(value["italic"], Member(place, "italic")))
      window.fontFlags |= 2;
  }

  // Reads the type first: the subtype's names, the names in the style and the right to be bold all
  // depend on it.
  TemplateControl Control(const Json& value, const std::string& place, uint32_t version) {
    F::Object(value, place, DescriptionKeys("control"));
    TemplateControl control;
    const std::string typePlace = Member(place, "type");
    const Json& type = F::Required(value, place, "type");
    if (type.is_string()) {
      if (!TypeCode(type.get<std::string>(), control.type))
        throw DescriptionError(typePlace, Excerpt(type.get<std::string>()) +
                                              " is not a control type (" + TypeNames() + ")");
    } else {
      control.type = F::Signed32(type, typePlace);
    }
    if (value.contains("subtype")) {
      const std::string subtypePlace = Member(place, "subtype");
      const Json& subtype = value["subtype"];
      if (subtype.is_string()) {
        if (!IsStatic(control.type))
          throw DescriptionError(subtypePlace, "named subtypes are for statics; give a number");
        if (!SubtypeCode(subtype.get<std::string>(), control.subtype))
          throw DescriptionError(subtypePlace,
                                 Excerpt(subtype.get<std::string>()) +
                                     " is not a subtype of statics (text, empty, icon, bitmap)");
      } else {
        control.subtype = F::Unsigned32(subtype, subtypePlace);
      }
    }
    // The range spans both signed and unsigned 32 bits. The cast wraps negatives, so -1 is stored
    // as 4294967295, which the writer turns back into -1.
    if (value.contains("id")) {
      // Control ids are unsigned; -1 is the usual id of controls that nothing refers to.
      control.id = static_cast<uint32_t>(
          F::Integer(value["id"], Member(place, "id"), std::numeric_limits<int32_t>::min(),
                     std::numeric_limits<uint32_t>::max(), "32-bit"));
    }
    if (value.contains("x")) control.x = F::Signed32(value["x"], Member(place, "x"));
    if (value.contains("y")) control.y = F::Signed32(value["y"], Member(place, "y"));
    control.width = F::Signed32(F::Required(value, place, "width"), Member(place, "width"));
    control.height = F::Signed32(F::Required(value, place, "height"), Member(place, "height"));
    // Absent means a visible child, not zero: a control with no style bits must say "style": 0.
    control.style = value.contains("style")
                        ? Style(value["style"], Member(place, "style"), kControlStyle, control.type)
                        : kDefaultControlStyle;
    if (value.contains("extendedStyle"))
      control.extendedStyle =
          Style(value["extendedStyle"], Member(place, "extendedStyle"), kExtendedStyle, 0);
    // Must come before the bold key is handled. That step sets this same bit in extendedStyle, so
    // a later check would refuse every bold static.
    if (control.extendedStyle & kBoldStaticMark)
      throw DescriptionError(Member(place, "extendedStyle"),
                             "bit 31 is no window style; bold statics say \"bold\": true");
    if (value.contains("bold") && F::Bool(value["bold"], Member(place, "bold"))) {
      if (!IsStatic(control.type))
        throw DescriptionError(Member(place, "bold"), "only statics can be bold");
      control.extendedStyle |= kBoldStaticMark;
    }
    control.textColour = value.contains("textColour")
                             ? Colour(value["textColour"], Member(place, "textColour"))
                             : kDefaultTextColour;
    control.backgroundColour =
        value.contains("backgroundColour")
            ? Colour(value["backgroundColour"], Member(place, "backgroundColour"))
            : kDefaultBackground;
    if (value.contains("text")) control.text = ControlText(value["text"], Member(place, "text"));
    if (value.contains("image"))
      control.imageId = F::Signed32(value["image"], Member(place, "image"));
    if (value.contains("extra")) {
      if (version < 5)
        throw DescriptionError(Member(place, "extra"),
                               "only templates of version 5 and later store it");
      control.extraValue = F::Unsigned32(value["extra"], Member(place, "extra"));
    }
    if (value.contains("versionOneWord")) {
      if (version != 1)
        throw DescriptionError(Member(place, "versionOneWord"),
                               "only templates of version 1 store it");
      control.versionOneWord = F::Unsigned32(value["versionOneWord"], Member(place, "versionOneWord"));
    }
    return control;
  }

  // A string as it stands; {"link": target, "text": shown} for a hyperlink; or an object of
  // language ids, each with a string or a link.
  std::string ControlText(const Json& value, const std::string& place) {
    // The string case comes first and does no interpretation: link markup or language tags typed
    // in the text reach the block as they are.
    if (value.is_string()) return f_.Text(value, place);
    if (!value.is_object())
      throw DescriptionError(place, F::MustBe("a string, a link or language variants", value));
    // The link key decides the form, so an object that mixes it with language ids is checked as a
    // link.
    if (value.contains("link")) return Link(value, place);
    std::vector<std::pair<int32_t, std::string>> variants;
    for (const auto& item : value.items()) {
      const std::string variantPlace = Member(place, item.key());
      int32_t language = 0;
      if (!LanguageKey(item.key(), language))
        throw DescriptionError(variantPlace,
                               "is not a language id (a decimal number such as 1033) or \"link\"");
      const Json& variant = item.value();
      // The order of the object's keys becomes the order of the tagged parts. An object in this
      // position can only be a link, so variants do not nest; its markup is built first and then
      // wrapped like any other text.
      variants.emplace_back(language, variant.is_object() ? Link(variant, variantPlace)
                                                          : f_.Text(variant, variantPlace));
      // The uninstaller takes a variant up to the first closing tag of its language, and a tag
      // of another language inside it changes which text that language finds.
      if (HoldsLanguageTag(variants.back().second))
        throw DescriptionError(variantPlace,
                               "a language variant cannot hold \"<LangID=\" or \"</LangID=\": "
                               "the uninstaller would show another text");
    }
    if (variants.empty()) throw DescriptionError(place, "names no language variant");
    return JoinLanguageVariants(variants);
  }

  // Gives the markup for one link. Without a text the target is shown, and the writer relies on
  // this when it leaves out a text equal to the target.
  std::string Link(const Json& value, const std::string& place) {
    F::Object(value, place, DescriptionKeys("link"));
    const std::string target = f_.Text(F::Required(value, place, "link"), Member(place, "link"));
    const std::string shown =
        value.contains("text") ? f_.Text(value["text"], Member(place, "text")) : target;
    // The target is checked before the shown text, so when the text is only the default, the error
    // names the link key.
    if (target.find('"') != std::string::npos)
      throw DescriptionError(Member(place, "link"), "a link target cannot hold a double quote");
    if (shown.find('"') != std::string::npos)
      throw DescriptionError(Member(place, "text"), "a link's text cannot hold a double quote");
    return HyperlinkMarkup(shown, target);
  }

  // Lets the block's own parser judge the key: it is put into an empty pair of tags, and the key
  // is accepted only if SplitLanguageVariants finds a variant there. Whatever form of id that
  // function refuses is therefore refused here, and the number is taken from its result.
  static bool LanguageKey(const std::string& key, int32_t& language) {
    std::vector<std::pair<int32_t, std::string>> variants;
    // The key must be written the way the uninstaller writes the id in its tags.
    if (!SplitLanguageVariants("<LangID=" + key + "></LangID=" + key + ">", variants)) return false;
    language = variants[0].first;
    return true;
  }

  // Takes a style as a raw number or as text. kind chooses the set of names, and type the control
  // type whose names apply; callers pass 0 for type with window and extended styles, where no
  // control type has a bearing.
  static uint32_t Style(const Json& value, const std::string& place, StyleKind kind, int32_t type) {
    if (!value.is_string()) return F::Unsigned32(value, place);
    uint32_t style = 0;
    std::string error;
    if (!ParseStyle(value.get<std::string>(), kind, type, style, error))
      throw DescriptionError(place, error);
    return style;
  }

  // A number is the stored value itself, with no range narrower than 32 bits; only strings go
  // through ParseColour.
  static uint32_t Colour(const Json& value, const std::string& place) {
    if (!value.is_string()) return F::Unsigned32(value, place);
    uint32_t colour = 0;
    std::string error;
    if (!ParseColour(value.get<std::string>(), colour, error)) throw DescriptionError(place, error);
    return colour;
  }
};

// The readable form of a control's text; false when a part cannot be shown exactly.
bool JsonText(const std::string& bytes, const CodePage& codePage, OrderedJson& text) {
  // Tested first, so text is assigned only when the bytes decode; on false the callers give up the
  // readable form.
  if (!CanDecode(bytes, codePage)) return false;
  text = DecodeText(bytes, codePage);
  return true;
}

// The readable form of a control's text; false when a part cannot be shown exactly. Links only
// where the uninstaller makes them: on statics that are not bold. Language variants only in
// the order in which the description's object lists its keys, so that they read back alike.
bool TextToJson(const std::string& text, bool linksShown, const CodePage& codePage, OrderedJson& out) {
  // Writes one piece, either a whole text or a single variant. It becomes a link object only if
  // links are shown here and SplitHyperlinkMarkup recognises it; otherwise the markup stays
  // visible in a plain string, which the reader takes as it stands.
  const auto plainOrLink = [&](const std::string& part, OrderedJson& json) {
    std::string shown, target;
    if (linksShown && SplitHyperlinkMarkup(part, shown, target)) {
      OrderedJson link = OrderedJson::object();
      if (!JsonText(target, codePage, link["link"])) return false;
      // Stops at equal texts before indexing link["text"], which would add the key.
      if (shown != target && !JsonText(shown, codePage, link["text"])) return false;
      json = link;
      return true;
    }
    return JsonText(part, codePage, json);
  };
  std::vector<std::pair<int32_t, std::string>> variants;
  if (SplitLanguageVariants(text, variants)) {
    OrderedJson object = OrderedJson::object();
    std::string previous;
    bool ordered = true;
    for (const auto& variant : variants) {
      const std::string key = std::to_string(variant.first);
      // Keys are compared as strings, and strictly. 1031 then 1033 is in order; 1033 then 9 is
      // too, since "1033" sorts before "9"; 1033 twice is not, which matters because an object can
      // hold only one of them.
      ordered = ordered && (previous.empty() || previous < key);
      previous = key;
      if (!plainOrLink(variant.second, object[key])) return false;
    }
    if (ordered) {
      out = object;
      return true;
    }
  }
  // Reached when the text has no variants or has them out of order; in the second case the tags
  // stay in the text, which is treated as one piece.
  return plainOrLink(text, out);
}

}  // namespace

std::string TemplateBlockFromJson(const Json& window, const std::string& place,
                                  const DescriptionFields& fields) {
  return BuildTemplateBlock(WindowReader(fields).Window(window, place));
}

std::string ImagesBlockFromJson(const Json& images, const std::string& place,
                                const NamedFileReader& readFile) {
  if (!images.is_array())
    throw DescriptionError(place, DescriptionFields::MustBe("an array", images));
  std::vector<ImageRecord> records;
  for (size_t i = 0; i < images.size(); ++i) {
    const std::string entryPlace = Element(place, i);
    const Json& entry = images[i];
    DescriptionFields::Object(entry, entryPlace, DescriptionKeys("image"));
    ImageRecord image;
    image.id = DescriptionFields::Signed32(DescriptionFields::Required(entry, entryPlace, "id"),
                                           Member(entryPlace, "id"));
    // Equal answers mean both or neither, and either is an error.
    if (entry.contains("file") == entry.contains("hex"))
      throw DescriptionError(entryPlace, "give the image as file or as hex, one of the two");
    image.bytes = entry.contains("file") ? readFile(entry["file"], Member(entryPlace, "file"))
                                         : DescriptionFields::Hex(entry["hex"], Member(entryPlace, "hex"));
    records.push_back(image);
  }
  return BuildImagesBlock(records);
}

// Builds the description's window object, leaving out values that the reader would fill in. Any
// text that cannot be decoded in codePage gives up the whole window, not just that text, because a
// window is either all readable or all hex.
OrderedJson TemplateBlockToJson(const std::string& block, const CodePage& codePage) {
  WindowTemplate window;
  std::string error;
  // Parsing alone is not enough: a block may parse and still hold bytes that the fields do not
  // record. Rebuilding and comparing catches that.
  if (!ParseTemplateBlock(block, window, error) || BuildTemplateBlock(window) != block)
    return nullptr;
  OrderedJson out = OrderedJson::object();
  out["version"] = window.version;
  if (!window.skippedRecords.empty()) {
    out["skipped"] = OrderedJson::array();
    for (const std::string& record : window.skippedRecords) out["skipped"].push_back(HexDigits(record));
  }
  out["style"] = StyleText(window.style, kWindowStyle, 0);
  if (window.extendedStyle) out["extendedStyle"] = StyleText(window.extendedStyle, kExtendedStyle, 0);
  if (window.reserved1 || window.reserved2) out["reserved"] = {window.reserved1, window.reserved2};
  const std::string placement = PlacementName(window.placement);
  // Three cases: a code without a name is written as a number, a named code by its name, and a
  // named 0 not at all.
  if (placement.empty())
    out["placement"] = window.placement;
  else if (window.placement != 0)
    out["placement"] = placement;
  if (window.x) out["x"] = window.x;
  if (window.y) out["y"] = window.y;
  out["width"] = window.width;
  out["height"] = window.height;
  OrderedJson font = OrderedJson::object();
  if (!JsonText(window.faceName, codePage, font["face"])) return nullptr;
  font["size"] = window.fontSize;
  // Flags beyond the two known bits need the numeric form: 3 becomes bold and italic, 5 is written
  // as "flags": 5.
  if (window.fontFlags & ~3u) {
    font["flags"] = window.fontFlags;
  } else {
    if (window.fontFlags & 1) font["bold"] = true;
    if (window.fontFlags & 2) font["italic"] = true;
  }
  out["font"] = font;
  if (!window.caption.empty() && !JsonText(window.caption, codePage, out["caption"])) return nullptr;
  out["controls"] = OrderedJson::array();
  for (const TemplateControl& c : window.controls) {
    OrderedJson control = OrderedJson::object();
    const std::string type = TypeName(c.type);
    if (type.empty())
      control["type"] = c.type;
    else
      control["type"] = type;
    const std::string subtype = IsStatic(c.type) ? SubtypeName(c.subtype) : "";
    if (!subtype.empty() && c.subtype != 0)
      control["subtype"] = subtype;
    else if (c.subtype != 0)
      control["subtype"] = c.subtype;
    if (c.id == 0xFFFFFFFFu)
      control["id"] = -1;
    else if (c.id != 0)
      control["id"] = c.id;
    if (c.x) control["x"] = c.x;
    if (c.y) control["y"] = c.y;
    control["width"] = c.width;
    control["height"] = c.height;
    if (c.style != kDefaultControlStyle) control["style"] = StyleText(c.style, kControlStyle, c.type);
    // On a static, bit 31 is split off into "bold": 0x80000200 becomes the extended style 0x200
    // and "bold": true.
    const bool bold = IsStatic(c.type) && (c.extendedStyle & kBoldStaticMark);
    const uint32_t extended = bold ? c.extendedStyle & ~kBoldStaticMark : c.extendedStyle;
    // Bit 31 on another control is no bold mark, and no style this form can carry.
    if (extended & kBoldStaticMark) return nullptr;
    if (extended) control["extendedStyle"] = StyleText(extended, kExtendedStyle, 0);
    if (bold) control["bold"] = true;
    if (c.textColour != kDefaultTextColour) control["textColour"] = ColourText(c.textColour);
    if (c.backgroundColour != kDefaultBackground)
      control["backgroundColour"] = ColourText(c.backgroundColour);
    // Failure here drops the controls already converted too; the caller gets null and no partial
    // window.
    if (!c.text.empty() && !TextToJson(c.text, IsStatic(c.type) && !bold, codePage, control["text"]))
      return nullptr;
    if (c.imageId != kNoImage) control["image"] = c.imageId;
    if (c.extraValue) control["extra"] = c.extraValue;
    if (c.versionOneWord) control["versionOneWord"] = c.versionOneWord;
    out["controls"].push_back(control);
  }
  return out;
}

// Writes each image's bytes as hex, since a record carries an id and bytes but no file name.
// Images that a description took from files therefore come back as hex.
OrderedJson ImagesBlockToJson(const std::string& block) {
  std::vector<ImageRecord> images;
  std::string error;
  // The same rebuild test as for the window, so unusual bytes in the block are not lost.
  if (!ParseImagesBlock(block, images, error) || BuildImagesBlock(images) != block) return nullptr;
  OrderedJson out = OrderedJson::array();
  for (const ImageRecord& image : images)
    out.push_back({{"id", image.id}, {"hex", HexDigits(image.bytes)}});
  return out;
}
