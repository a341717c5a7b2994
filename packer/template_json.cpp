/*
 * Converts dialog templates and image lists between JSON descriptions and their binary blocks, in
 * both directions. On the way in, WindowReader checks the JSON values, fills template and image
 * structs and leaves the bytes to the block builders. Problems go to the DescriptionConventions
 * object: Fail does not return, while after Warn the conversion carries on. Values travel with
 * their place, a slash-separated path that messages point to. On the way out a block is parsed and
 * rebuilt first, and the answer is null unless the rebuild gives the same bytes. CheckWindowImages
 * needs both finished blocks, since it compares controls with the images they name.
 */
#include "template_json.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "template_block.h"
#include "template_names.h"

using namespace template_names;

namespace {

const uint32_t kVisible = 0x10000000;
const uint32_t kChild = 0x40000000;
// Boldness of a static is stored as bit 31 of its extended style. In JSON it has its own key,
// bold: a style that sets the bit itself is refused, and the way out turns the bit back into the
// key.
const uint32_t kBoldMark = 0x80000000;
// A control with this image id gets no image key on the way out and no warning from
// CheckImageStyle.
const int32_t kNoImage = -2;
const uint32_t kDefaultControlStyle = kChild | kVisible;
// The way out omits colours equal to these two and the way in fills them for missing keys, so both
// directions must use the same values or a round trip would change the colours.
const uint32_t kDefaultTextColour = kWindowTextColour;
const uint32_t kDefaultBackground = kButtonFaceColour;

// Escapes the key as JSON Pointer does, so that a slash inside a key is not taken for a separator:
// key a/b~c under /window gives /window/a~1b~0c.
std::string Member(const std::string& place, const std::string& key) {
  std::string token;
  for (const char c : key) token += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
  return place + "/" + token;
}
// Indexes count from 0, so the third control is at controls/2.
std::string Element(const std::string& place, size_t index) {
  return place + "/" + std::to_string(index);
}

// Gives the end of messages such as "must be an array, not a string". Numbers show their value,
// strings only their kind.
std::string Describe(const DescriptionJson& value) {
  if (value.is_null()) return "null";
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_number()) return "the number " + value.dump();
  if (value.is_string()) return "a string";
  if (value.is_array()) return "an array";
  return "an object";
}

bool IsStatic(int32_t type) { return type == 1; }

// Keeps only a reference to the conventions, which must outlive the reader. The checks rely on
// Fail not returning: the code after a failed check uses the value as if it were right.
class WindowReader {
 public:
  explicit WindowReader(DescriptionConventions& conventions) : c_(conventions) {}

  // Reads the version before the skipped list and the controls, because both are checked against
  // it. Style, width, height and font are required; another missing key leaves its field as
  // WindowTemplate initialises it.
  WindowTemplate Window(const DescriptionJson& value, const std::string& place) {
    // Refuses unknown keys first, so a misspelt optional key is reported and not silently ignored.
    Object(value, place,
           {"version", "skipped", "style", "extendedStyle", "reserved", "placement", "x", "y",
            "width", "height", "font", "caption", "controls"});
    WindowTemplate window;
    if (value.contains("version"))
      window.version = Unsigned32(value["version"], Member(place, "version"));
    if (value.contains("skipped")) {
      const std::string listPlace = Member(place, "skipped");
      if (window.version < 3)
        c_.Fail(listPlace, "only templates of version 3 and later have a skipped list");
      ForEach(value["skipped"], listPlace, [&](const DescriptionJson& record,
                                                const std::string& recordPlace) {
        std::string bytes = Hex(record, recordPlace);
        // The least is 8 hex digits: 6 digits give 3 bytes and fail.
        if (bytes.size() < 4)
          c_.Fail(recordPlace, "a skipped record holds at least 4 bytes (its length plus 4)");
        window.skippedRecords.push_back(bytes);
      });
    }
    // The final 0 fills the place of a control type, which a window does not have.
    window.style = Style(Required(value, place, "style"), Member(place, "style"), kWindowStyle, 0);
    if (value.contains("extendedStyle"))
      window.extendedStyle =
          Style(value["extendedStyle"], Member(place, "extendedStyle"), kExtendedStyle, 0);
    if (value.contains("reserved")) {
      const std::string reservedPlace = Member(place, "reserved");
      const DescriptionJson& reserved = value["reserved"];
      // Both numbers must be given even if one is 0, as the way out writes the pair when either is
      // nonzero.
      if (!reserved.is_array() || reserved.size() != 2)
        c_.Fail(reservedPlace, "must be an array of two numbers, not " + Describe(reserved));
      window.reserved1 = Unsigned32(reserved[0], Element(reservedPlace, 0));
      window.reserved2 = Unsigned32(reserved[1], Element(reservedPlace, 1));
    }
    if (value.contains("placement")) {
      const std::string placementPlace = Member(place, "placement");
      const DescriptionJson& placement = value["placement"];
      // A name must be a known one, but a number is stored whatever it is. Above 8 it brings only
      // a warning, so a block with an odd placement can still be described and rebuilt.
      if (placement.is_string()) {
        if (!PlacementCode(placement.get<std::string>(), window.placement))
          c_.Fail(placementPlace, "\"" + placement.get<std::string>() +
                                      "\" is not a placement (topLeft, topCentre, topRight, "
                                      "middleLeft, centre, middleRight, bottomLeft, "
                                      "bottomCentre, bottomRight)");
      } else {
        window.placement = Unsigned32(placement, placementPlace);
        if (window.placement > 8)
          c_.Warn(placementPlace, "placement " + std::to_string(window.placement) +
                                      " has no meaning: the window is placed top left");
      }
    }
    if (value.contains("x")) window.x = Signed32(value["x"], Member(place, "x"));
    if (value.contains("y")) window.y = Signed32(value["y"], Member(place, "y"));
    window.width = Signed32(Required(value, place, "width"), Member(place, "width"));
    window.height = Signed32(Required(value, place, "height"), Member(place, "height"));
    Font(Required(value, place, "font"), Member(place, "font"), window);
    if (value.contains("caption")) window.caption = c_.Text(value["caption"], Member(place, "caption"));

    // These two style checks warn without changing the style, so the block is built with the bits
    // as described.
    if (!(window.style & kVisible))
      c_.Warn(Member(place, "style"),
              "lacks WS_VISIBLE: the uninstaller gives the template no parent window, so no "
              "window appears");
    if (window.style & kChild)
      c_.Warn(Member(place, "style"),
              "has WS_CHILD: a window without a parent cannot be a child, so none appears");

    if (value.contains("controls")) {
      // The controls keep their order in the array, and CheckWindowImages uses the same index to
      // name a control in its warnings.
      ForEach(value["controls"], Member(place, "controls"),
              [&](const DescriptionJson& control, const std::string& controlPlace) {
                window.controls.push_back(Control(control, controlPlace, window.version));
              });
    }
    return window;
  }

  // Keeps the images in the order given, including duplicates and ones of no use to a control;
  // both cases only warn.
  std::vector<ImageRecord> Images(const DescriptionJson& value, const std::string& place) {
    std::vector<ImageRecord> images;
    std::set<int32_t> ids;
    ForEach(value, place, [&](const DescriptionJson& entry, const std::string& entryPlace) {
      Object(entry, entryPlace, {"id", "file", "hex"});
      ImageRecord image;
      image.id = Signed32(Required(entry, entryPlace, "id"), Member(entryPlace, "id"));
      // The two answers are equal when both keys are there or neither is, so this one test refuses
      // both cases.
      if (entry.contains("file") == entry.contains("hex"))
        c_.Fail(entryPlace, "give the image as file or as hex, one of the two");
      image.bytes = entry.contains("file") ? c_.FileBytes(entry["file"], Member(entryPlace, "file"))
                                           : Hex(entry["hex"], Member(entryPlace, "hex"));
      // The insert reports false when the id is already in the set. The image is still added
      // below, so the block holds what the description says.
      if (!ids.insert(image.id).second)
        c_.Warn(Member(entryPlace, "id"), "image " + std::to_string(image.id) +
                                              " is listed before: controls only ever show the first");
      const ImageKind kind = DescribeImage(image.bytes);
      if (!kind.bitmap && !kind.icon)
        c_.Warn(entryPlace, "is " + kind.description + ": no control can show it");
      images.push_back(image);
    });
    return images;
  }

 private:
  DescriptionConventions& c_;

  // Writes the face, size and flags straight into the window, which has no font struct of its own.
  void Font(const DescriptionJson& value, const std::string& place, WindowTemplate& window) {
    Object(value, place, {"face", "size", "bold", "italic", "flags"});
    window.faceName = c_.Text(Required(value, place, "face"), Member(place, "face"));
    // A Windows LOGFONT has room for 32 characters of face name including the closing null. The
    // length is counted in bytes of the converted text, and a longer name is kept whole.
    if (window.faceName.size() > 31)
      c_.Warn(Member(place, "face"), "is " + std::to_string(window.faceName.size()) +
                                         " bytes long: Windows looks fonts up by the first 31");
    const int64_t size = Integer(Required(value, place, "size"), Member(place, "size"), 0, 0xFFFF,
                                 "unsigned 16-bit");
    window.fontSize = static_cast<uint16_t>(size);
    // Raw flags and the two named keys set the same field, so giving both is refused even when
    // they agree.
    if (value.contains("flags")) {
      if (value.contains("bold") || value.contains("italic"))
        c_.Fail(place, "give flags or bold and italic, not both");
      window.fontFlags = static_cast<uint16_t>(
          Integer(value["flags"], Member(place, "flags"), 0, 0xFFFF, "unsigned 16-bit"));
      return;
    }
    // Bold is bit 0 and italic bit 1, so both together give 3. A key set to false counts as a
    // missing one.
    window.fontFlags = 0;
    if (value.contains("bold") && Bool(value["bold"], Member(place, "bold"))) window.fontFlags |= 1;
    if (value.contains("italic") && Bool(value["italic"], Member(place, "italic")))
      window.fontFlags |= 2;
  }

  // The order of steps matters: the type comes first because subtype names, style names, bold and
  // links depend on it, and bold comes before the text because Link looks at the bold mark.
  TemplateControl Control(const DescriptionJson& value, const std::string& place,
                          uint32_t version) {
    Object(value, place,
           {"type", "subtype", "id", "x", "y", "width", "height", "style", "extendedStyle",
            "bold", "textColour", "backgroundColour", "text", "image", "extra",
            "versionOneWord"});
    TemplateControl control;
    const std::string typePlace = Member(place, "type");
    const DescriptionJson& type = Required(value, place, "type");
    if (type.is_string()) {
      if (!TypeCode(type.get<std::string>(), control.type))
        c_.Fail(typePlace, "\"" + type.get<std::string>() + "\" is not a control type (" +
                               TypeNames() + ")");
    } else {
      // An unknown type number is kept with a warning, while an unknown type name fails above
      // because it has no number to store.
      control.type = Signed32(type, typePlace);
      if (TypeName(control.type).empty())
        c_.Warn(typePlace, "type " + std::to_string(control.type) + " gets no window");
    }
    if (value.contains("subtype")) {
      const std::string subtypePlace = Member(place, "subtype");
      const DescriptionJson& subtype = value["subtype"];
      // Subtype names exist for statics only. A number is taken for a control of another type too.
      if (subtype.is_string()) {
        if (!IsStatic(control.type))
          c_.Fail(subtypePlace, "named subtypes are for statics; give a number");
        if (!SubtypeCode(subtype.get<std::string>(), control.subtype))
          c_.Fail(subtypePlace, "\"" + subtype.get<std::string>() +
                                    "\" is not a subtype of statics (text, empty, icon, bitmap)");
      } else {
        control.subtype = Unsigned32(subtype, subtypePlace);
      }
    }
    // The range runs from the lowest signed to the highest unsigned 32-bit value, so an id can be
    // written either way: -1 and 4294967295 are both stored as 0xFFFFFFFF.
    if (value.contains("id")) {
      // Control ids are unsigned; -1 is the usual id of controls that nothing refers to.
      control.id = static_cast<uint32_t>(
          Integer(value["id"], Member(place, "id"), std::numeric_limits<int32_t>::min(),
                  std::numeric_limits<uint32_t>::max(), "32-bit"));
    }
    if (value.contains("x")) control.x = Signed32(value["x"], Member(place, "x"));
    if (value.contains("y")) control.y = Signed32(value["y"], Member(place, "y"));
    control.width = Signed32(Required(value, place, "width"), Member(place, "width"));
    control.height = Signed32(Required(value, place, "height"), Member(place, "height"));
    // Without a style key the control is a visible child window. A given style replaces this
    // default and adds nothing to it, so it must name both bits itself.
    control.style = value.contains("style")
                        ? Style(value["style"], Member(place, "style"), kControlStyle, control.type)
                        : kDefaultControlStyle;
    if (!(control.style & kChild))
      c_.Warn(Member(place, "style"),
              "lacks WS_CHILD: the control becomes a window of its own beside the uninstaller's");
    if (value.contains("extendedStyle"))
      control.extendedStyle =
          Style(value["extendedStyle"], Member(place, "extendedStyle"), kExtendedStyle, 0);
    // Has to run before the bold key is applied, which sets the same bit; afterwards a stray bit
    // 31 could not be told from a wanted one.
    if (control.extendedStyle & kBoldMark)
      c_.Fail(Member(place, "extendedStyle"), "bit 31 is no window style; bold statics say bold");
    const bool bold = value.contains("bold") && Bool(value["bold"], Member(place, "bold"));
    if (bold) {
      if (!IsStatic(control.type)) c_.Fail(Member(place, "bold"), "only statics can be bold");
      control.extendedStyle |= kBoldMark;
    }
    control.textColour = value.contains("textColour")
                             ? Colour(value["textColour"], Member(place, "textColour"))
                             : kDefaultTextColour;
    control.backgroundColour =
        value.contains("backgroundColour")
            ? Colour(value["backgroundColour"], Member(place, "backgroundColour"))
            : kDefaultBackground;
    // Passes the half-filled control along, since Link needs its type and bold mark. Both are
    // final by now.
    if (value.contains("text")) control.text = ControlText(value["text"], Member(place, "text"), control);
    if (IsStatic(control.type) && control.subtype == 2 && !control.text.empty())
      c_.Warn(Member(place, "text"), "a static of subtype empty shows no text");
    if (value.contains("image")) control.imageId = Signed32(value["image"], Member(place, "image"));
    if (value.contains("extra")) {
      // The key itself is refused for older versions, even with the value 0.
      if (version < 5) c_.Fail(Member(place, "extra"), "only templates of version 5 and later store it");
      control.extraValue = Unsigned32(value["extra"], Member(place, "extra"));
    }
    if (value.contains("versionOneWord")) {
      if (version != 1)
        c_.Fail(Member(place, "versionOneWord"), "only templates of version 1 store it");
      control.versionOneWord = Unsigned32(value["versionOneWord"], Member(place, "versionOneWord"));
    }
    // Comes last because it compares type, subtype, style and image id, which must all be set.
    CheckImageStyle(control, place);
    return control;
  }

  // Warns when style and image do not fit together; it changes nothing and does not look at the
  // images. Whether the image exists and is of the right kind is left to CheckWindowImages.
  void CheckImageStyle(const TemplateControl& control, const std::string& place) {
    const bool iconStatic = IsStatic(control.type) && control.subtype == 3;
    const bool bitmapStatic = IsStatic(control.type) && control.subtype == 4;
    // BS_BITMAP is a single flag among the button styles, so one bit is tested here.
    const bool bitmapButton = control.type == 2 && (control.style & 0x80);
    // The low five bits of a static's style are one number, not separate flags, so they are masked
    // and compared whole: 0x50000003 gives 3, SS_ICON, while 0x5000000E gives 0xE, SS_BITMAP.
    if (iconStatic && (control.style & 0x1F) != 0x3)
      c_.Warn(Member(place, "style"), "an icon static shows its icon only with SS_ICON");
    if (bitmapStatic && (control.style & 0x1F) != 0xE)
      c_.Warn(Member(place, "style"), "a bitmap static shows its bitmap only with SS_BITMAP");
    if (!iconStatic && !bitmapStatic && !bitmapButton && control.imageId != kNoImage)
      c_.Warn(Member(place, "image"),
              "only icon and bitmap statics and buttons with BS_BITMAP show an image");
  }

  // A string as it stands; {"link": target, "text": shown} for a hyperlink; or an object of
  // language ids, each with a string or a link.
  std::string ControlText(const DescriptionJson& value, const std::string& place,
                          const TemplateControl& control) {
    // The form is chosen by shape: a string is plain text, an object with a link key is a
    // hyperlink, and in another object each key has to be a language id.
    if (value.is_string()) return c_.Text(value, place);
    if (!value.is_object())
      c_.Fail(place, "must be a string, a link or language variants, not " + Describe(value));
    if (value.contains("link")) return Link(value, place, control);
    std::vector<std::pair<int32_t, std::string>> variants;
    bool hasFallback = false;
    for (const auto& item : value.items()) {
      const std::string variantPlace = Member(place, item.key());
      int32_t language = 0;
      if (!LanguageKey(item.key(), language))
        c_.Fail(variantPlace, "is not a language id (a decimal number such as 1033) or \"link\"");
      const DescriptionJson& variant = item.value();
      std::string text = variant.is_object() ? Link(variant, variantPlace, control)
                                             : c_.Text(variant, variantPlace);
      // The variants are joined with tags of this same form, so a tag inside a text would be mixed
      // up with them.
      if (text.find("<LangID=") != std::string::npos)
        c_.Warn(variantPlace, "holds a language tag of its own: the variants then read differently");
      hasFallback = hasFallback || language == 1;
      variants.emplace_back(language, text);
    }
    // An empty object gets this far, since the loop found nothing to refuse.
    if (variants.empty()) c_.Fail(place, "names no language variant");
    if (!hasFallback)
      c_.Warn(place, "has no variant for language 1: in other languages the control shows all "
                     "variants, tags and all");
    return JoinLanguageVariants(variants);
  }

  // Builds the markup for one hyperlink. Without a text key the target itself is shown, and
  // TextToJson leaves the key out in the same case.
  std::string Link(const DescriptionJson& value, const std::string& place,
                   const TemplateControl& control) {
    Object(value, place, {"link", "text"});
    const std::string target = c_.Text(Required(value, place, "link"), Member(place, "link"));
    const std::string shown = value.contains("text") ? c_.Text(value["text"], Member(place, "text"))
                                                     : target;
    if (target.find('"') != std::string::npos)
      c_.Fail(Member(place, "link"), "a link target cannot hold a double quote");
    if (shown.find('"') != std::string::npos)
      c_.Fail(Member(place, "text"), "a link's text cannot hold a double quote");
    // Both cases only warn, and the markup is stored all the same. TextToJson follows the same
    // rule and shows links only for statics that are not bold.
    if (!IsStatic(control.type))
      c_.Warn(place, "only statics become links: this control shows the markup");
    else if (control.extendedStyle & kBoldMark)
      c_.Warn(place, "bold statics never become links: this one shows the markup");
    return HyperlinkMarkup(shown, target);
  }

  // Tests a key by wrapping it in tags around an empty text, as in <LangID=1033></LangID=1033>,
  // and splitting the result. The splitter's own rules so decide which keys count, and it also
  // supplies the number.
  static bool LanguageKey(const std::string& key, int32_t& language) {
    std::vector<std::pair<int32_t, std::string>> variants;
    // The key must be written the way the uninstaller writes the id in its tags.
    if (!SplitLanguageVariants("<LangID=" + key + "></LangID=" + key + ">", variants)) return false;
    language = variants[0].first;
    return true;
  }

  // A number is taken as the raw bits and a string goes to ParseStyle, whose error text becomes
  // the failure message. The type matters for control styles; the callers pass 0 for other kinds.
  uint32_t Style(const DescriptionJson& value, const std::string& place, StyleKind kind,
                 int32_t type) {
    if (!value.is_string()) return Unsigned32(value, place);
    uint32_t style = 0;
    std::string error;
    if (!ParseStyle(value.get<std::string>(), kind, type, style, error)) c_.Fail(place, error);
    return style;
  }

  uint32_t Colour(const DescriptionJson& value, const std::string& place) {
    if (!value.is_string()) return Unsigned32(value, place);
    uint32_t colour = 0;
    std::string error;
    if (!ParseColour(value.get<std::string>(), colour, error)) c_.Fail(place, error);
    return colour;
  }

  // Takes digits of either case with no spaces or prefix; an empty string gives no bytes. For
  // example 1fA0 becomes the bytes 0x1F (1 * 16 + 15) and 0xA0 (10 * 16 + 0).
  std::string Hex(const DescriptionJson& value, const std::string& place) {
    if (!value.is_string()) c_.Fail(place, "must be a string of hex digits, not " + Describe(value));
    const std::string& digits = value.get_ref<const std::string&>();
    if (digits.size() % 2) c_.Fail(place, "has an odd number of hex digits");
    std::string bytes;
    for (size_t i = 0; i < digits.size(); i += 2) {
      int pair = 0;
      for (size_t k = i; k < i + 2; ++k) {
        const char ch = digits[k];
        const int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                          : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                          : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                   : -1;
        // The position in the message counts from 1, hence k + 1.
        if (digit < 0) c_.Fail(place, "character " + std::to_string(k + 1) + " is not a hex digit");
        pair = pair * 16 + digit;
      }
      bytes += static_cast<char>(pair);
    }
    return bytes;
  }

  // Visits the elements in order and hands each its own place; an empty array is accepted and
  // visits nothing.
  template <typename Visit>
  void ForEach(const DescriptionJson& array, const std::string& place, Visit visit) {
    if (!array.is_array()) c_.Fail(place, "must be an array, not " + Describe(array));
    for (size_t i = 0; i < array.size(); ++i) visit(array[i], Element(place, i));
  }

  // Stops at the first unknown key. The known keys are listed alphabetically in the message,
  // because a set keeps them sorted.
  void Object(const DescriptionJson& value, const std::string& place,
              const std::set<std::string>& allowed) {
    if (!value.is_object()) c_.Fail(place, "must be an object, not " + Describe(value));
    for (const auto& item : value.items()) {
      if (!allowed.count(item.key())) {
        std::string known;
        for (const std::string& key : allowed) known += (known.empty() ? "" : ", ") + key;
        c_.Fail(Member(place, item.key()), "is not a key of this object (known keys: " + known + ")");
      }
    }
  }

  // Returns a reference into the description, not a copy. A key with the value null counts as
  // present and is left to the type check that follows.
  const DescriptionJson& Required(const DescriptionJson& object, const std::string& place,
                                  const char* key) {
    if (!object.contains(key)) c_.Fail(Member(place, key), "is missing");
    return object[key];
  }

  bool Bool(const DescriptionJson& value, const std::string& place) {
    if (!value.is_boolean()) c_.Fail(place, "must be true or false, not " + Describe(value));
    return value.get<bool>();
  }

  // Returns the number only if it lies from low to high, both included. Numbers with a fraction
  // part, such as 1.0, are refused even when they are whole.
  int64_t Integer(const DescriptionJson& value, const std::string& place, int64_t low,
                  int64_t high, const char* kind) {
    const std::string range =
        " (" + std::string(kind) + ": " + std::to_string(low) + " to " + std::to_string(high) + ")";
    // Has to come before the signed case, because is_number_integer is also true for unsigned
    // numbers. Comparing as uint64_t keeps huge values from wrapping: 18446744073709551615 would
    // turn into -1. There is no check against low, so low must be 0 or less, as it is for the
    // callers here.
    if (value.is_number_unsigned()) {
      const uint64_t number = value.get<uint64_t>();
      if (number > static_cast<uint64_t>(high)) c_.Fail(place, value.dump() + " is out of range" + range);
      return static_cast<int64_t>(number);
    }
    // Only numbers stored as signed get here, negative ones among them, so both ends of the range
    // are checked.
    if (value.is_number_integer()) {
      const int64_t number = value.get<int64_t>();
      if (number < low || number > high) c_.Fail(place, value.dump() + " is out of range" + range);
      return number;
    }
    if (value.is_number_float()) c_.Fail(place, "must be an integer" + range + ", not " + value.dump());
    c_.Fail(place, "must be an integer" + range + ", not " + Describe(value));
    return 0;  // not reached: Fail does not return
  }
  uint32_t Unsigned32(const DescriptionJson& value, const std::string& place) {
    return static_cast<uint32_t>(
        Integer(value, place, 0, std::numeric_limits<uint32_t>::max(), "unsigned 32-bit"));
  }
  int32_t Signed32(const DescriptionJson& value, const std::string& place) {
    return static_cast<int32_t>(Integer(value, place, std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max(), "signed 32-bit"));
  }
};

// Writes two upper-case digits for a byte, a form that WindowReader's Hex reads back.
std::string HexDigits(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char ch : bytes) {
    // The cast is needed where char is signed: byte 0xA0 would be -96, and shifting it would give
    // a negative index into the digits.
    hex += kDigits[static_cast<uint8_t>(ch) >> 4];
    hex += kDigits[static_cast<uint8_t>(ch) & 15];
  }
  return hex;
}

// The readable form of a control's text; false when a part cannot be shown exactly.
// Links only where the uninstaller makes them: on statics that are not bold.
bool TextToJson(const std::string& text, bool linksShown, DescriptionConventions& conventions,
                DescriptionJson& out) {
  // Turns one piece of text into a link object or a plain string. It serves both the whole text
  // and the single variants, so a variant can be a link too.
  const auto plainOrLink = [&](const std::string& part, DescriptionJson& json) {
    std::string shown, target;
    if (linksShown && SplitHyperlinkMarkup(part, shown, target)) {
      DescriptionJson link = DescriptionJson::object();
      if (!conventions.JsonText(target, link["link"])) return false;
      // A text equal to the target is left out, since Link fills it in from the target.
      if (shown != target && !conventions.JsonText(shown, link["text"])) return false;
      json = link;
      return true;
    }
    return conventions.JsonText(part, json);
  };
  std::vector<std::pair<int32_t, std::string>> variants;
  // Variants are tried first; a text that does not split into them is converted whole at the end.
  if (SplitLanguageVariants(text, variants)) {
    DescriptionJson object = DescriptionJson::object();
    for (const auto& variant : variants) {
      if (!plainOrLink(variant.second, object[std::to_string(variant.first)])) return false;
    }
    out = object;
    return true;
  }
  return plainOrLink(text, out);
}

}  // namespace

// The block is built only after the whole description has been read, so a failure leaves no
// partial block behind.
std::string TemplateBlockFromJson(const DescriptionJson& window, const std::string& place,
                                  DescriptionConventions& conventions) {
  return BuildTemplateBlock(WindowReader(conventions).Window(window, place));
}

std::string ImagesBlockFromJson(const DescriptionJson& images, const std::string& place,
                                DescriptionConventions& conventions) {
  return BuildImagesBlock(WindowReader(conventions).Images(images, place));
}

// Works on the finished blocks, so it sees images given as file and as hex alike. It only warns,
// and it returns without a word if either block cannot be parsed.
void CheckWindowImages(const std::string& templateBlock, const std::string& imagesBlock,
                       const std::string& place, DescriptionConventions& conventions) {
  WindowTemplate window;
  std::vector<ImageRecord> images;
  std::string error;
  if (!ParseTemplateBlock(templateBlock, window, error) ||
      !ParseImagesBlock(imagesBlock, images, error))
    return;
  for (size_t i = 0; i < window.controls.size(); ++i) {
    const TemplateControl& control = window.controls[i];
    const bool iconStatic = control.type == 1 && control.subtype == 3;
    const bool bitmapStatic = control.type == 1 && control.subtype == 4;
    const bool bitmapButton = control.type == 2 && (control.style & 0x80);
    if (!iconStatic && !bitmapStatic && !bitmapButton) continue;
    // For statics, -1 and -2 both pass as having no image. Bitmap buttons get no such exception:
    // with -2 they are looked up like the rest and warned about if no image has that id.
    if ((iconStatic || bitmapStatic) && (control.imageId == -1 || control.imageId == -2)) continue;
    const std::string controlPlace = Member(Element(Member(place, "controls"), i), "image");
    const ImageRecord* found = nullptr;
    for (const ImageRecord& image : images) {
      // Keeps the first image with the id, in line with the warning about duplicates in Images.
      if (!found && image.id == control.imageId) found = &image;
    }
    if (!found) {
      conventions.Warn(controlPlace, "image " + std::to_string(control.imageId) +
                                         " is not among the images: the control shows none");
      continue;
    }
    const ImageKind kind = DescribeImage(found->bytes);
    // An icon static needs an icon; bitmap statics and bitmap buttons, the only others to get
    // here, need a bitmap.
    if (iconStatic ? !kind.icon : !kind.bitmap)
      conventions.Warn(controlPlace, std::string("the control needs ") +
                                         (iconStatic ? "an icon" : "a bitmap") + ", but image " +
                                         std::to_string(control.imageId) + " is " +
                                         kind.description);
  }
}

// Returns the description of a block, or null when it could not be turned back into exactly the
// same bytes. Callers must be ready for null, which can also come late, from a text or style that
// does not fit the form.
DescriptionJson TemplateBlockToJson(const std::string& block, DescriptionConventions& conventions) {
  WindowTemplate window;
  std::string error;
  // Parsing alone is not enough: a block may parse and still hold something the structs do not
  // keep, which shows only when it is built again and compared.
  if (!ParseTemplateBlock(block, window, error) || BuildTemplateBlock(window) != block)
    return nullptr;
  DescriptionJson out = DescriptionJson::object();
  out["version"] = window.version;
  if (!window.skippedRecords.empty()) {
    out["skipped"] = DescriptionJson::array();
    for (const std::string& record : window.skippedRecords) out["skipped"].push_back(HexDigits(record));
  }
  out["style"] = StyleText(window.style, kWindowStyle, 0);
  if (window.extendedStyle) out["extendedStyle"] = StyleText(window.extendedStyle, kExtendedStyle, 0);
  if (window.reserved1 || window.reserved2) out["reserved"] = {window.reserved1, window.reserved2};
  const std::string placement = PlacementName(window.placement);
  if (placement.empty())
    out["placement"] = window.placement;
  else
    out["placement"] = placement;
  // Position is left out when 0, while width and height are always written because the reader
  // requires them.
  if (window.x) out["x"] = window.x;
  if (window.y) out["y"] = window.y;
  out["width"] = window.width;
  out["height"] = window.height;
  DescriptionJson font = DescriptionJson::object();
  if (!conventions.JsonText(window.faceName, font["face"])) return nullptr;
  font["size"] = window.fontSize;
  // Bits beyond bold and italic have no key of their own, so the raw number is written: flags 3
  // become bold and italic, but 5 has bit 2 set and is written as flags 5. The two forms are never
  // mixed, as Font refuses that.
  if (window.fontFlags & ~3u) {
    font["flags"] = window.fontFlags;
  } else {
    if (window.fontFlags & 1) font["bold"] = true;
    if (window.fontFlags & 2) font["italic"] = true;
  }
  out["font"] = font;
  if (!conventions.JsonText(window.caption, out["caption"])) return nullptr;
  out["controls"] = DescriptionJson::array();
  for (const TemplateControl& c : window.controls) {
    DescriptionJson control = DescriptionJson::object();
    const std::string type = TypeName(c.type);
    if (type.empty())
      control["type"] = c.type;
    else
      control["type"] = type;
    const std::string subtype = IsStatic(c.type) ? SubtypeName(c.subtype) : "";
    // Subtype 0 is left out whether it has a name or not. Other values use the name if a static
    // has one and the number otherwise.
    if (!subtype.empty() && c.subtype != 0)
      control["subtype"] = subtype;
    else if (c.subtype != 0)
      control["subtype"] = c.subtype;
    // The highest id is written as -1, which Control turns back into the same 32 bits.
    control["id"] = c.id == 0xFFFFFFFFu ? DescriptionJson(-1) : DescriptionJson(c.id);
    if (c.x) control["x"] = c.x;
    if (c.y) control["y"] = c.y;
    control["width"] = c.width;
    control["height"] = c.height;
    control["style"] = StyleText(c.style, kControlStyle, c.type);
    const bool bold = IsStatic(c.type) && (c.extendedStyle & kBoldMark);
    // The mark is taken out of the style because the bold key carries it: 0x80000020 on a static
    // becomes bold and the style 0x20.
    const uint32_t extended = bold ? c.extendedStyle & ~kBoldMark : c.extendedStyle;
    // Bit 31 on another control is no bold mark, and no style this form can carry.
    if (extended & kBoldMark) return nullptr;
    if (extended) control["extendedStyle"] = StyleText(extended, kExtendedStyle, 0);
    if (bold) control["bold"] = true;
    if (c.textColour != kDefaultTextColour) control["textColour"] = ColourText(c.textColour);
    if (c.backgroundColour != kDefaultBackground)
      control["backgroundColour"] = ColourText(c.backgroundColour);
    // An empty text gets no key. Links are looked for under the same conditions as in Link, and a
    // text that cannot be shown exactly gives up the whole window, not just this control.
    if (!c.text.empty() && !TextToJson(c.text, IsStatic(c.type) && !bold, conventions, control["text"]))
      return nullptr;
    if (c.imageId != kNoImage) control["image"] = c.imageId;
    if (c.extraValue) control["extra"] = c.extraValue;
    if (c.versionOneWord) control["versionOneWord"] = c.versionOneWord;
    out["controls"].push_back(control);
  }
  return out;
}

// Images are written as hex and never as file, because the block's records hold an id and bytes
// but no file name. An empty list gives an empty array, which is different from the null for a
// block that cannot be rebuilt.
DescriptionJson ImagesBlockToJson(const std::string& block, DescriptionConventions&) {
  std::vector<ImageRecord> images;
  std::string error;
  if (!ParseImagesBlock(block, images, error) || BuildImagesBlock(images) != block) return nullptr;
  DescriptionJson out = DescriptionJson::array();
  for (const ImageRecord& image : images)
    out.push_back({{"id", image.id}, {"hex", HexDigits(image.bytes)}});
  return out;
}
