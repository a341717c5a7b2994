/*
 * Converts description text to an Installation and back. InstallationFromJson parses with
 * DuplicateKeyWatch as callback, then DescriptionReader walks the tree and fills a fresh
 * Installation; a wrong key or value throws DescriptionError with its place, which ends the read
 * and becomes the error text. The caller's object is assigned only after FindUnwritable has no
 * objection. The window and images go through the functions of template_json.h, which are given a
 * DescriptionConventions object for texts, files, warnings and failures. Texts are single bytes in
 * the Installation and code points U+0000 to U+00FF in the JSON, in both directions.
 */
#include "description_json.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <vector>

#include "file_bytes.h"
#include "template_json.h"
#include "uninstall_block.h"

using Json = nlohmann::ordered_json;

namespace {

// "place: what is wrong"; the place is a JSON pointer.
struct DescriptionError : std::runtime_error {
  // An empty place is the JSON pointer to the whole document, so it is spelled out instead of
  // leaving the message to start with a colon.
  DescriptionError(const std::string& place, const std::string& what)
      : std::runtime_error((place.empty() ? std::string("the top level") : place) + ": " + what) {}
};

// Escapes a key for a JSON pointer. Each character is handled once, so the tilde of an inserted
// "~1" is not escaped again: "a/b~c" becomes "a~1b~0c".
std::string PointerToken(const std::string& key) {
  std::string token;
  for (const char c : key) {
    if (c == '~') {
      token += "~0";
    } else if (c == '/') {
      token += "~1";
    } else {
      token += c;
    }
  }
  return token;
}

std::string Member(const std::string& place, const std::string& key) {
  return place + "/" + PointerToken(key);
}
std::string Element(const std::string& place, size_t index) {
  return place + "/" + std::to_string(index);
}

// The JSON library keeps the last of two equal keys without a word; a description that names
// a key twice is a mistake, so the parse watches for it.
class DuplicateKeyWatch {
 public:
  // Called by the parser for each event, in the order of the text. frames_ mirrors the open
  // objects and arrays, innermost last. The result is always true, since false would make the
  // parser discard the value.
  bool operator()(int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::key: {
        Frame& object = frames_.back();
        const std::string key = parsed.get<std::string>();
        if (!object.keys.insert(key).second) {
          // The last frame is the object itself, so its own place needs only the frames before it.
          // For a second "target" in the second backup, the root frame gives /backups, the array
          // frame has counted 2 and gives /1, so the error is at /backups/1.
          throw DescriptionError(Pointer(frames_.size() - 1),
                                 "the key \"" + key + "\" appears twice");
        }
        object.key = key;
        break;
      }
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
        // Counts in the enclosing array, so it has to run before the new frame is pushed;
        // afterwards it would look at the new container instead.
        CountElement();
        frames_.push_back(Frame{event == Json::parse_event_t::array_start, 0, "", {}});
        break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        frames_.pop_back();
        break;
      case Json::parse_event_t::value:
        CountElement();
        break;
    }
    return true;
  }

 private:
  struct Frame {
    bool array;
    size_t count;  // elements seen so far, in an array
    std::string key;
    std::set<std::string> keys;
  };
  std::vector<Frame> frames_;

  void CountElement() {
    // Values in objects, and a value at the top level, are not counted; an object's frame is
    // located by its key instead.
    if (!frames_.empty() && frames_.back().array) ++frames_.back().count;
  }

  // The pointer to the value held by frame `depth`.
  std::string Pointer(size_t depth) const {
    std::string pointer;
    for (size_t i = 0; i < depth; ++i) {
      // The count already includes the element being read, hence the minus one. An array that
      // encloses another open frame has counted that element, so the count is at least 1 here.
      pointer = frames_[i].array ? Element(pointer, frames_[i].count - 1)
                                 : Member(pointer, frames_[i].key);
    }
    return pointer;
  }
};

// Two upper-case digits per byte, the high half first. The cast to uint8_t keeps bytes of 0x80 and
// above from giving a negative index where char is signed.
std::string HexDigits(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char c : bytes) {
    hex += kDigits[static_cast<uint8_t>(c) >> 4];
    hex += kDigits[static_cast<uint8_t>(c) & 15];
  }
  return hex;
}

// Each byte is taken as the code point of that value. This always gives valid UTF-8, which dump
// needs later, and DescriptionReader::Text undoes it. 0xE9 becomes the two bytes 0xC3 0xA9: 0xE9
// >> 6 is 3, and the low six bits are 0x29.
std::string Latin1ToUtf8(const std::string& bytes) {
  std::string utf8;
  for (const char c : bytes) {
    const uint8_t byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | byte >> 6);
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

// Walks one parsed description. Its methods pass the place down with each value, so that an error
// at any depth can name its JSON pointer, and file names are resolved against baseFolder_.
class DescriptionReader {
 public:
  DescriptionReader(const std::string& baseFolder, std::vector<std::string>* warnings)
      : baseFolder_(baseFolder), warnings_(warnings) {}

  void Read(const Json& root, Installation& out) {
    // Unknown keys fail before anything is read, so a misspelt optional key is reported and not
    // taken as absent.
    Object(root, "",
           {"application", "runSelector", "preUninstallCommand", "interface", "shared", "backups",
            "files", "directories", "registry", "layers"});
    if (!root.contains("application")) {
      throw DescriptionError("/application", "is missing; every description names its application");
    }
    out.applicationName = Text(root["application"], "/application");
    if (root.contains("runSelector")) out.runSelector = Text(root["runSelector"], "/runSelector");
    if (root.contains("preUninstallCommand")) {
      out.preUninstallCommand = Text(root["preUninstallCommand"], "/preUninstallCommand");
    }
    // A null and an absent key both mean no interface; the writer puts null here in that case.
    out.hasInterface = root.contains("interface") && !root["interface"].is_null();
    if (out.hasInterface) ReadInterface(root["interface"], "/interface", out);

    ForEach(root, "shared", [&](const Json& value, const std::string& place) {
      Object(value, place, {"path", "comServer"});
      SharedFile file;
      file.path = Text(Required(value, place, "path"), place + "/path");
      if (value.contains("comServer"))
        file.comServer = Bool(value["comServer"], place + "/comServer");
      out.shared.push_back(file);
    });
    ForEach(root, "backups", [&](const Json& value, const std::string& place) {
      Object(value, place, {"backup", "target", "versionMS", "versionLS", "timeHigh", "timeLow"});
      Backup backup;
      backup.backupPath = Text(Required(value, place, "backup"), place + "/backup");
      backup.targetPath = Text(Required(value, place, "target"), place + "/target");
      // Ties each key to its field by reference, so the loop writes straight into backup. An
      // absent key leaves its field untouched.
      const struct {
        const char* key;
        uint32_t& field;
      } numbers[] = {{"versionMS", backup.versionMS},
                     {"versionLS", backup.versionLS},
                     {"timeHigh", backup.timeHigh},
                     {"timeLow", backup.timeLow}};
      for (const auto& number : numbers) {
        if (value.contains(number.key)) {
          number.field = Unsigned32(value[number.key], Member(place, number.key));
        }
      }
      out.backups.push_back(backup);
    });
    ForEach(root, "files", [&](const Json& value, const std::string& place) {
      out.files.push_back(Text(value, place));
    });
    ForEach(root, "directories", [&](const Json& value, const std::string& place) {
      out.directories.push_back(Text(value, place));
    });
    if (root.contains("registry")) {
      const Json& registry = root["registry"];
      // The two pointers delimit the array of root names, so the allowed keys follow that array by
      // themselves.
      Object(registry, "/registry",
             std::set<std::string>(kRegistryRootNames, kRegistryRootNames + kRegistryRootCount));
      // A root's position in kRegistryRootNames is also its index in out.registry, whatever order
      // the JSON uses. The writer counts on the same pairing.
      for (int index = 0; index < kRegistryRootCount; ++index) {
        const char* name = kRegistryRootNames[index];
        if (registry.contains(name)) {
          const std::string place = Member("/registry", name);
          Object(registry[name], place, {"values", "keys"});
          ReadKey(registry[name], place, out.registry[index]);
        }
      }
    }
    if (root.contains("layers")) {
      const Json& layers = root["layers"];
      Object(layers, "/layers", {"inner", "outer"});
      if (layers.contains("inner")) out.innerLayer = Layer(layers["inner"], "/layers/inner");
      if (layers.contains("outer")) out.outerLayer = Layer(layers["outer"], "/layers/outer");
    }
  }

 private:
  std::string baseFolder_;
  std::vector<std::string>* warnings_;  // not owned; null: warnings are dropped

  // The window's reader, in this description's conventions.
  class Conventions : public DescriptionConventions {
   public:
    // The reader is held by reference; ReadInterface makes this object as a local of the reader's
    // own call, so it does not outlive the reader.
    explicit Conventions(DescriptionReader& reader) : reader_(reader) {}
    std::string Text(const Json& value, const std::string& place) override {
      return DescriptionReader::Text(value, place);
    }
    std::string FileBytes(const Json& value, const std::string& place) override {
      return reader_.ReadNamedFile(value, place);
    }
    bool JsonText(const std::string& bytes, Json& text) override {
      text = Latin1ToUtf8(bytes);
      return true;
    }
    void Warn(const std::string& place, const std::string& message) override {
      if (reader_.warnings_) reader_.warnings_->push_back(place + ": " + message);
    }
    [[noreturn]] void Fail(const std::string& place, const std::string& message) override {
      throw DescriptionError(place, message);
    }

   private:
    DescriptionReader& reader_;  // not owned
  };

  // Fills the format fields and messages first, then the two blocks. Each block can come from a
  // readable value, a file or hex digits, and at most one of the three may be given.
  void ReadInterface(const Json& value, const std::string& place, Installation& out) {
    Object(value, place,
           {"formatByte", "languageId", "messages", "templateFile", "templateHex", "imagesFile",
            "imagesHex", "window", "images"});
    if (value.contains("formatByte"))
      out.formatByte = Byte(value["formatByte"], place + "/formatByte");
    if (value.contains("languageId")) {
      out.languageId = Signed32(value["languageId"], place + "/languageId");
    }
    ForEach(value, place, "messages", [&](const Json& entry, const std::string& entryPlace) {
      Object(entry, entryPlace, {"id", "text"});
      Message message;
      message.id = Signed32(Required(entry, entryPlace, "id"), entryPlace + "/id");
      message.text = Text(Required(entry, entryPlace, "text"), entryPlace + "/text");
      out.messages.push_back(message);
    });
    Conventions conventions(*this);
    if (value.contains("window")) {
      if (value.contains("templateFile") || value.contains("templateHex"))
        throw DescriptionError(place, "give window, templateFile or templateHex, one of them");
      out.templateBlock = TemplateBlockFromJson(value["window"], Member(place, "window"), conventions);
    } else {
      out.templateBlock = FileOrHex(value, place, "template");
    }
    if (value.contains("images")) {
      if (value.contains("imagesFile") || value.contains("imagesHex"))
        throw DescriptionError(place, "give images, imagesFile or imagesHex, one of them");
      out.imagesBlock = ImagesBlockFromJson(value["images"], Member(place, "images"), conventions);
    } else {
      out.imagesBlock = FileOrHex(value, place, "images");
    }
    // Runs last because it takes both finished blocks. It is limited to a readable window; a
    // template from a file or hex skips it.
    if (value.contains("window"))
      CheckWindowImages(out.templateBlock, out.imagesBlock, Member(place, "window"), conventions);
  }

  // The bytes of "<name>File" (a file relative to the description) or "<name>Hex".
  std::string FileOrHex(const Json& value, const std::string& place, const std::string& name) {
    const std::string fileKey = name + "File", hexKey = name + "Hex";
    if (value.contains(fileKey) && value.contains(hexKey)) {
      throw DescriptionError(place, "give " + fileKey + " or " + hexKey + ", not both");
    }
    if (value.contains(hexKey)) return Hex(value[hexKey], Member(place, hexKey));
    // Giving neither key is allowed and yields an empty block.
    if (!value.contains(fileKey)) return "";
    return ReadNamedFile(value[fileKey], Member(place, fileKey));
  }

  // The bytes of the file that a string names, relative to the description's folder.
  std::string ReadNamedFile(const Json& file, const std::string& filePlace) {
    if (!file.is_string()) throw DescriptionError(filePlace, MustBe("a string", file));
    const std::string relative = file.get<std::string>();
    // An absolute name replaces the base folder, by the rule of the path operator.
    const std::filesystem::path path =
        std::filesystem::u8path(baseFolder_) / std::filesystem::u8path(relative);
    std::string bytes, error;
    if (!ReadFileBytes(path.u8string(), bytes, error)) {
      // The full path is added only when it differs from the name as written, as it does when a
      // base folder was put in front.
      const std::string shownPath = path.u8string() == relative ? "" : " (" + path.u8string() + ")";
      throw DescriptionError(filePlace,
                             "cannot read \"" + relative + "\"" + shownPath + ": " + error);
    }
    return bytes;
  }

  // Reads the values and subkeys of one key and calls itself for each subkey, so the recursion is
  // as deep as the description nests its keys. A subkey's name and flags are read by the level
  // above, since a root has neither.
  void ReadKey(const Json& value, const std::string& place, RegistryKey& key) {
    ForEach(value, place, "values", [&](const Json& entry, const std::string& entryPlace) {
      Object(entry, entryPlace, {"name", "action"});
      RegistryValue registryValue;
      registryValue.name = Text(Required(entry, entryPlace, "name"), entryPlace + "/name");
      // The action may be left out, unlike the flags of a subkey below, which are required.
      if (entry.contains("action")) {
        registryValue.action = Unsigned32(entry["action"], entryPlace + "/action");
      }
      key.values.push_back(registryValue);
    });
    ForEach(value, place, "keys", [&](const Json& entry, const std::string& entryPlace) {
      Object(entry, entryPlace, {"name", "flags", "values", "keys"});
      RegistrySubkey subkey;
      subkey.name = Text(Required(entry, entryPlace, "name"), entryPlace + "/name");
      subkey.flags = Unsigned32(Required(entry, entryPlace, "flags"), entryPlace + "/flags");
      ReadKey(entry, entryPlace, subkey.key);
      key.subkeys.push_back(std::move(subkey));
    });
  }

  LayerKey Layer(const Json& value, const std::string& place) {
    Object(value, place, {"step", "base"});
    LayerKey key;
    key.step = Byte(Required(value, place, "step"), place + "/step");
    key.base = Byte(Required(value, place, "base"), place + "/base");
    return key;
  }

  template <typename Visit>
  void ForEach(const Json& object, const std::string& key, Visit visit) {
    // The top level has an empty place, which makes the pointers start as /shared or /files.
    ForEach(object, "", key, visit);
  }
  // Visits the elements of the optional array object[key].
  template <typename Visit>
  void ForEach(const Json& object, const std::string& place, const std::string& key, Visit visit) {
    if (!object.contains(key)) return;
    const std::string arrayPlace = Member(place, key);
    const Json& array = object[key];
    if (!array.is_array()) throw DescriptionError(arrayPlace, MustBe("an array", array));
    for (size_t i = 0; i < array.size(); ++i) visit(array[i], Element(arrayPlace, i));
  }

  static std::string MustBe(const std::string& expected, const Json& value) {
    return "must be " + expected + ", not " + Describe(value);
  }

  // Names the kind of a value for messages. Numbers and booleans are shown as they are; strings,
  // arrays and objects only by kind, which keeps the message short however long the value.
  static std::string Describe(const Json& value) {
    if (value.is_null()) return "null";
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    if (value.is_number()) return "the number " + value.dump();
    if (value.is_string()) return "a string";
    if (value.is_array()) return "an array";
    return "an object";
  }

  static void Object(const Json& value, const std::string& place,
                     const std::set<std::string>& allowed) {
    if (!value.is_object()) throw DescriptionError(place, MustBe("an object", value));
    for (const auto& item : value.items()) {
      if (!allowed.count(item.key())) {
        std::string known;
        for (const std::string& key : allowed) known += (known.empty() ? "" : ", ") + key;
        throw DescriptionError(Member(place, item.key()),
                               "is not a key of this object (known keys: " + known + ")");
      }
    }
  }

  // Returns a reference into the parsed tree, valid while that tree lives. A key with null counts
  // as present, and the typed read that follows refuses it.
  static const Json& Required(const Json& object, const std::string& place, const char* key) {
    if (!object.contains(key)) throw DescriptionError(Member(place, key), "is missing");
    return object[key];
  }

  // A JSON string as single-byte text: each code point U+0000 to U+00FF is one byte.
  static std::string Text(const Json& value, const std::string& place) {
    if (!value.is_string()) throw DescriptionError(place, MustBe("a string", value));
    const std::string& utf8 = value.get_ref<const std::string&>();
    std::string bytes;
    // Counts code points, not bytes, so that the error can give a position in characters, while i
    // moves by whole sequences.
    size_t character = 0;
    for (size_t i = 0; i < utf8.size(); ++character) {
      const uint8_t lead = static_cast<uint8_t>(utf8[i]);
      if (lead < 0x80) {
        bytes += utf8[i++];
        continue;
      }
      // The parser has checked the UTF-8: a lead byte tells the length of its sequence.
      const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      // Removes the length bits of the lead byte; each following byte adds six bits. For 0xC3 0xA9
      // the length is 2, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 is 0xE9, which fits one byte. 0xE2
      // 0x82 0xAC gives 0x20AC and is refused.
      uint32_t codePoint = lead & (0x7F >> length);
      for (size_t k = 1; k < length; ++k) codePoint = codePoint << 6 | (utf8[i + k] & 0x3F);
      if (codePoint > 0xFF) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", codePoint);
        throw DescriptionError(place, "character " + std::to_string(character + 1) + " is " + hex +
                                          ", above U+00FF: texts are single bytes, "
                                          "one per code point from U+0000 to U+00FF");
      }
      bytes += static_cast<char>(codePoint);
      i += length;
    }
    return bytes;
  }

  static std::string Hex(const Json& value, const std::string& place) {
    if (!value.is_string()) throw DescriptionError(place, MustBe("a string of hex digits", value));
    const std::string& digits = value.get_ref<const std::string&>();
    // With an even length assured, the inner loop can read two digits without passing the end.
    if (digits.size() % 2) throw DescriptionError(place, "has an odd number of hex digits");
    std::string bytes;
    for (size_t i = 0; i < digits.size(); i += 2) {
      int pair = 0;
      for (size_t k = i; k < i + 2; ++k) {
        const char c = digits[k];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) {
          throw DescriptionError(place,
                                 "character " + std::to_string(k + 1) + " is not a hex digit");
        }
        // "4D" gives 4, then 4 * 16 + 13 = 77, the byte 0x4D. Lower-case digits are accepted as
        // well.
        pair = pair * 16 + digit;
      }
      bytes += static_cast<char>(pair);
    }
    return bytes;
  }

  static bool Bool(const Json& value, const std::string& place) {
    if (!value.is_boolean()) throw DescriptionError(place, MustBe("true or false", value));
    return value.get<bool>();
  }

  // Checks a number against low to high and returns it in 64 bits, so callers can narrow it
  // without loss. low must not be above zero: the unsigned branch compares only with high.
  static int64_t Integer(const Json& value, const std::string& place, int64_t low, int64_t high,
                         const char* kind) {
    const std::string range =
        " (" + std::string(kind) + ": " + std::to_string(low) + " to " + std::to_string(high) + ")";
    // Has to come before the signed test, which is true for unsigned numbers as well. There, a
    // value above the int64_t range would be converted to a negative one.
    if (value.is_number_unsigned()) {
      const uint64_t number = value.get<uint64_t>();
      if (number > static_cast<uint64_t>(high)) {
        throw DescriptionError(place, value.dump() + " is out of range" + range);
      }
      return static_cast<int64_t>(number);
    }
    if (value.is_number_integer()) {
      const int64_t number = value.get<int64_t>();
      if (number < low || number > high) {
        throw DescriptionError(place, value.dump() + " is out of range" + range);
      }
      return number;
    }
    if (value.is_number_float()) {
      const double number = value.get<double>();
      // Integers too large for 64 bits reach here as floating-point numbers.
      if (std::floor(number) == number && (number < low || number > high)) {
        throw DescriptionError(place, value.dump() + " is out of range" + range);
      }
      // Reached by fractions and also by whole values in range written as floating point: 1.5 and
      // 1.0 are both refused.
      throw DescriptionError(place, "must be an integer" + range + ", not " + value.dump());
    }
    throw DescriptionError(place, MustBe("an integer" + range, value));
  }

  static uint32_t Unsigned32(const Json& value, const std::string& place) {
    return static_cast<uint32_t>(
        Integer(value, place, 0, std::numeric_limits<uint32_t>::max(), "unsigned 32-bit"));
  }
  static int32_t Signed32(const Json& value, const std::string& place) {
    return static_cast<int32_t>(Integer(value, place, std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max(), "signed 32-bit"));
  }
  static uint8_t Byte(const Json& value, const std::string& place) {
    return static_cast<uint8_t>(Integer(value, place, 0, 255, "byte"));
  }
};

// Writing needs only the texts: every byte has its code point.
class WritingConventions : public DescriptionConventions {
 public:
  std::string Text(const Json&, const std::string&) override { return ""; }
  std::string FileBytes(const Json&, const std::string&) override { return ""; }
  bool JsonText(const std::string& bytes, Json& text) override {
    text = Latin1ToUtf8(bytes);
    return true;
  }
  void Warn(const std::string&, const std::string&) override {}
  [[noreturn]] void Fail(const std::string& place, const std::string& message) override {
    throw DescriptionError(place, message);
  }
};

// Mirrors ReadKey. It gives an object with the two lists only, written even when empty; the loop
// adds name and flags for a subkey, and a root has neither.
Json KeyToJson(const RegistryKey& key) {
  Json values = Json::array();
  for (const RegistryValue& value : key.values) {
    values.push_back({{"name", Latin1ToUtf8(value.name)}, {"action", value.action}});
  }
  Json keys = Json::array();
  for (const RegistrySubkey& subkey : key.subkeys) {
    Json entry = {{"name", Latin1ToUtf8(subkey.name)}, {"flags", subkey.flags}};
    const Json inner = KeyToJson(subkey.key);
    // Json keeps insertion order, so a subkey shows name, flags, values, keys. The lists sit
    // beside the name and not in an object of their own, as ReadKey expects.
    entry["values"] = inner["values"];
    entry["keys"] = inner["keys"];
    keys.push_back(std::move(entry));
  }
  return {{"values", std::move(values)}, {"keys", std::move(keys)}};
}

}  // namespace

bool InstallationFromJson(const std::string& json, const std::string& baseFolder, Installation& out,
                          std::string& error) {
  return InstallationFromJson(json, baseFolder, out, error, nullptr);
}

bool InstallationFromJson(const std::string& json, const std::string& baseFolder, Installation& out,
                          std::string& error, std::vector<std::string>* warnings) {
  // The work goes into locals, so out and the caller's warnings stay as they were on each failing
  // path below.
  Installation read;
  std::vector<std::string> found;
  try {
    const Json root = Json::parse(json, DuplicateKeyWatch());
    DescriptionReader(baseFolder, &found).Read(root, read);
  } catch (const Json::parse_error& parseError) {
    // The library's message reads "[json.exception.parse_error.101] parse error at line 2,
    // column 5: ..."; the place and the reason are what matter here.
    const std::string message = parseError.what();
    // If the wording has no "line ", the whole message is kept.
    const size_t line = message.find("line ");
    error = line == std::string::npos ? message : message.substr(line);
    return false;
  } catch (const DescriptionError& descriptionError) {
    // Comes from the reader or from the duplicate key watch during the parse; the message already
    // carries the place.
    error = descriptionError.what();
    return false;
  }
  // A description can be well formed and still be refused here; a non-empty answer is the reason.
  const std::string unwritable = FindUnwritable(read);
  if (!unwritable.empty()) {
    error = unwritable;
    return false;
  }
  out = std::move(read);
  // Replaces the caller's list, whatever it held, and only on success.
  if (warnings) *warnings = found;
  return true;
}

std::string InstallationToJson(const Installation& installation) {
  Json root;
  root["application"] = Latin1ToUtf8(installation.applicationName);
  root["runSelector"] = Latin1ToUtf8(installation.runSelector);
  root["preUninstallCommand"] = Latin1ToUtf8(installation.preUninstallCommand);
  if (installation.hasInterface) {
    Json messages = Json::array();
    for (const Message& message : installation.messages) {
      messages.push_back({{"id", message.id}, {"text", Latin1ToUtf8(message.text)}});
    }
    root["interface"] = {{"formatByte", installation.formatByte},
                         {"languageId", installation.languageId},
                         {"messages", std::move(messages)}};
    WritingConventions conventions;
    // A null result means that the block cannot be shown exactly; hex then keeps its bytes, and
    // the reader accepts either key.
    Json window = TemplateBlockToJson(installation.templateBlock, conventions);
    if (window.is_null())
      root["interface"]["templateHex"] = HexDigits(installation.templateBlock);
    else
      root["interface"]["window"] = std::move(window);
    Json images = ImagesBlockToJson(installation.imagesBlock, conventions);
    if (images.is_null())
      root["interface"]["imagesHex"] = HexDigits(installation.imagesBlock);
    else
      root["interface"]["images"] = std::move(images);
  } else {
    root["interface"] = nullptr;
  }
  root["shared"] = Json::array();
  for (const SharedFile& file : installation.shared) {
    root["shared"].push_back({{"path", Latin1ToUtf8(file.path)}, {"comServer", file.comServer}});
  }
  root["backups"] = Json::array();
  for (const Backup& backup : installation.backups) {
    root["backups"].push_back({{"backup", Latin1ToUtf8(backup.backupPath)},
                               {"target", Latin1ToUtf8(backup.targetPath)},
                               {"versionMS", backup.versionMS},
                               {"versionLS", backup.versionLS},
                               {"timeHigh", backup.timeHigh},
                               {"timeLow", backup.timeLow}});
  }
  root["files"] = Json::array();
  for (const std::string& file : installation.files) root["files"].push_back(Latin1ToUtf8(file));
  root["directories"] = Json::array();
  for (const std::string& directory : installation.directories) {
    root["directories"].push_back(Latin1ToUtf8(directory));
  }
  root["registry"] = Json::object();
  for (int index = 0; index < kRegistryRootCount; ++index) {
    const RegistryKey& key = installation.registry[index];
    // Roots without values and subkeys are left out; the reader leaves such a root empty.
    if (!key.values.empty() || !key.subkeys.empty()) {
      root["registry"][kRegistryRootNames[index]] = KeyToJson(key);
    }
  }
  const auto layer = [](const LayerKey& key) {
    return Json{{"step", key.step}, {"base", key.base}};
  };
  root["layers"] = {{"inner", layer(installation.innerLayer)},
                    {"outer", layer(installation.outerLayer)}};
  return root.dump(2, ' ', true) + "\n";
}
