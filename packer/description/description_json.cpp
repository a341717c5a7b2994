#include "description/description_json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <vector>

#include "block/block_format.h"
#include "block/block_writer.h"
#include "block/readable_forms.h"
#include "description/code_page.h"
#include "description/description_fields.h"
#include "description/description_keys.h"
#include "description/description_records.h"
#include "description/file_bytes.h"
#include "description/template_json.h"
#include "report/installation_warnings.h"

namespace {

struct TextPosition {
  size_t line, column;
};
TextPosition PositionOf(const std::string& text, size_t offset) {
  TextPosition position{1, 1};
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++position.line;
      position.column = 1;
    } else {
      ++position.column;
    }
  }
  return position;
}
std::string LineColumn(const TextPosition& position) {
  return "line " + std::to_string(position.line) + ", column " + std::to_string(position.column);
}

// Builds the JSON value from the parser's events. Refuses, while reading, what would make the
// value or its reading grow out of proportion: nesting deeper than kMaxJsonDepth and keys given
// twice (the library would keep the last of them without a word). Numbers too large for a
// double come here as errors with their place.
class DescriptionBuilder {
 public:
  // Keeps a reference to the text, which parse_error needs for positions, so the text must outlive
  // the builder.
  explicit DescriptionBuilder(const std::string& text) : text_(text) {}

  // Filled as the events arrive. It holds the complete value once sax_parse has returned true;
  // after a refusal it may be partly built, and error says why.
  Json root;
  std::string error;

  bool null() { return Put(Json(nullptr)); }
  bool boolean(bool value) { return Put(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return Put(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return Put(Json(value)); }
  bool number_float(Json::number_float_t value, const Json::string_t&) {
    return Put(Json(value));
  }
  bool string(Json::string_t& value) { return Put(Json(std::move(value))); }
  bool binary(Json::binary_t&) { return Put(Json(nullptr)); }  // JSON text has none
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  // Checked when the key is read, before its value, so a repeated key stops the parse without its
  // second value being built. A DescriptionError is made here just for the wording of its message
  // and is not thrown; returning false is what stops the parser.
  bool key(Json::string_t& key) {
    if (open_.back()->contains(key)) {
      error = DescriptionError(Pointer(), "the key " + Excerpt(key) + " appears twice").what();
      return false;
    }
    // Kept until the value's own event arrives, where Place and NextToken use it.
    key_ = std::move(key);
    return true;
  }

  // Turns the library's exception into a message that starts with the place, and returns false to
  // end the parse.
  bool parse_error(std::size_t position, const std::string& lastToken,
                   const nlohmann::detail::exception& exception) {
    if (exception.id == 406) {  // a number too large for a double
      // The reported position lies at the end of the number, so its length is taken off to point
      // at its first digit or sign: position 12 with the token "1e999" gives offset 7. The
      // comparison keeps the unsigned subtraction from wrapping round.
      const size_t start = position >= lastToken.size() ? position - lastToken.size() : 0;
      error = LineColumn(PositionOf(text_, start)) + ": the number " + Excerpt(lastToken) +
              " is too large for any field of a description";
      return false;
    }
    // The library's message reads "[json.exception.parse_error.101] parse error at line 2,
    // column 5: ..."; the place and the reason are what matter here.
    std::string message = exception.what();
    const size_t line = message.find("line ");
    if (line != std::string::npos) message = message.substr(line);
    const size_t lastRead = message.find("; last read: '");
    // The library quotes the whole token it last read, which can be as long as the input. The
    // searched text is 14 characters long, so the cut keeps it and kShownLength characters of the
    // token, then closes the quote itself. What followed the token in the message is dropped as
    // well.
    if (lastRead != std::string::npos && message.size() - lastRead > 16 + kShownLength) {
      message = message.substr(0, lastRead + 14 + kShownLength) + "...'";
    }
    error = message;
    return false;
  }

 private:
  const std::string& text_;
  // Pointers into root. They stay valid because a container gets no further members while a
  // container inside it is open, so no array holding an open element can reallocate.
  std::vector<Json*> open_;          // the containers being filled, outermost first
  std::vector<std::string> tokens_;  // the pointer token of each of them
  std::string key_;                  // the key of the next member of the innermost object

  // Gives the place of the innermost open container; for the outermost it is the empty string.
  std::string Pointer() const {
    std::string pointer;
    for (const std::string& token : tokens_) pointer += "/" + token;
    return pointer;
  }

  // Names the place that the next value will take. In an array this is the current size, so with
  // two elements present the next is "2"; in an object it is the pending key, passed through
  // PointerToken.
  std::string NextToken() const {
    if (open_.empty()) return "";
    return open_.back()->is_array() ? std::to_string(open_.back()->size()) : PointerToken(key_);
  }

  // Moves a value into the innermost open container, or into root when none is open, and returns
  // where it now lives so that Open can go on filling it there.
  Json* Place(Json&& value) {
    if (open_.empty()) {
      root = std::move(value);
      return &root;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    // Since key() has refused repeated keys, this creates a new member and overwrites none.
    Json& member = parent[key_];
    member = std::move(value);
    return &member;
  }

  bool Put(Json&& value) {
    Place(std::move(value));
    return true;
  }

  // Places an empty container and makes it the one that later events fill. The depth is checked
  // before anything is placed, so at most kMaxJsonDepth containers are open at once, which also
  // bounds the recursion of code that walks the tree.
  bool Open(Json&& container) {
    if (open_.size() >= static_cast<size_t>(kMaxJsonDepth)) {
      error = DescriptionError(Pointer() + "/" + NextToken(),
                               "nests deeper than " + std::to_string(kMaxJsonDepth) +
                                   " levels, more than any description needs")
                  .what();
      return false;
    }
    // Must be taken before Place: adding the container to an array makes the array longer, and the
    // token would then name the element after it.
    const std::string token = NextToken();
    Json* opened = Place(std::move(container));
    // The outermost container gets no token, since its place is the empty pointer.
    if (!open_.empty()) tokens_.push_back(token);
    open_.push_back(opened);
    return true;
  }

  // Undoes one Open. With three containers open there are two tokens; after the first pop both
  // counts are two, so one token goes as well. Closing the outermost finds tokens_ already empty.
  bool Close() {
    open_.pop_back();
    // Every open container but the outermost has a token.
    if (!tokens_.empty() && tokens_.size() >= open_.size()) tokens_.pop_back();
    return true;
  }
};

class DescriptionReader : public DescriptionFields {
 public:
  DescriptionReader(const std::string& baseFolder, Warnings* warnings)
      : DescriptionFields(warnings), baseFolder_(baseFolder) {}

  // The root keys as the description spells them, for places in later messages.
  const char* rootKeys[kRegistryRootCount] = {kRegistryRootNames[0], kRegistryRootNames[1],
                                              kRegistryRootNames[2], kRegistryRootNames[3]};

  // The warnings that the description turns off ("noWarn"), by their ids.
  std::set<std::string> noWarn;

  void Read(const Json& root, Installation& out) {
    Object(root, "", DescriptionKeys("description"));
    ForEach(root, "", "noWarn", [&](const Json& value, const std::string& place) {
      const std::string id = Plain(value, place);
      if (!IsWarningId(id)) {
        throw DescriptionError(place, Excerpt(id) + " is not the id of a warning (the ids: " +
                                          WarningIdList() + ")");
      }
      noWarn.insert(id);
    });
    if (root.contains("codePage")) ReadCodePage(root["codePage"]);
    if (!root.contains("application")) {
      throw DescriptionError("/application", "is missing; every description names its application");
    }
    out.applicationName = Text(root["application"], "/application");
    if (root.contains("preUninstallCommand")) {
      out.preUninstallCommand = Text(root["preUninstallCommand"], "/preUninstallCommand");
    }
    if (root.contains("runSelector")) {
      out.runSelector = Text(root["runSelector"], "/runSelector");
    } else if (!out.preUninstallCommand.empty()) {
      out.runSelector = kRunningSelector;
    }
    out.hasInterface = root.contains("interface") && !root["interface"].is_null();
    if (out.hasInterface) ReadInterface(root["interface"], "/interface", out);

    ForEach(root, "", "shared", [&](const Json& value, const std::string& place) {
      Object(value, place, DescriptionKeys("shared"));
      SharedFile file;
      file.path = Text(Required(value, place, "path"), place + "/path");
      const std::string bar =
          CharacterWithSecondByte(value["path"].get<std::string>(), codePage_, '|');
      if (!bar.empty()) {
        throw DescriptionError(place + "/path", bar + ", whose second byte the uninstaller "
                                                      "takes for the '|' that ends a Shared path");
      }
      if (value.contains("comServer"))
        file.comServer = Bool(value["comServer"], place + "/comServer");
      out.shared.push_back(file);
    });
    ForEach(root, "", "backups", [&](const Json& value, const std::string& place) {
      out.backups.push_back(ReadBackup(value, place));
    });
    ForEach(root, "", "files", [&](const Json& value, const std::string& place) {
      out.files.push_back(Text(value, place));
    });
    ForEach(root, "", "directories", [&](const Json& value, const std::string& place) {
      out.directories.push_back(Text(value, place));
    });
    if (root.contains("registry")) ReadRegistry(root["registry"], out);
    if (root.contains("layers")) {
      const Json& layers = root["layers"];
      Object(layers, "/layers", DescriptionKeys("layers"));
      if (layers.contains("inner")) out.innerLayer = Layer(layers["inner"], "/layers/inner");
      if (layers.contains("outer")) out.outerLayer = Layer(layers["outer"], "/layers/outer");
    }
  }

 private:
  std::string baseFolder_;


  void ReadCodePage(const Json& value) {
    const std::string choices =
        " (the code pages are " + SupportedCodePages() +
        ", or \"latin1\" for the bytes U+0000 to U+00FF stand for)";
    if (value.is_string() && value.get_ref<const std::string&>() == kLatin1Name) {
      codePage_ = Latin1CodePage();
      return;
    }
    if (value.is_number_integer() &&
        FindCodePage(static_cast<int>(Integer(value, "/codePage", 0, 65535, "code page")),
                     codePage_)) {
      return;
    }
    if (value.is_number_integer() || value.is_string()) {
      throw DescriptionError("/codePage",
                             (value.is_string() ? Excerpt(value.get<std::string>())
                                                : value.dump()) +
                                 " is not a code page this packer knows" + choices);
    }
    throw DescriptionError("/codePage", MustBe("a code page number or \"latin1\"", value) + choices);
  }

  // Reads the interface's own fields, then its two blocks. Each block can come as readable JSON,
  // as a file or as hex digits, and more than one form for the same block is refused, since
  // nothing would say which one counts.
  void ReadInterface(const Json& value, const std::string& place, Installation& out) {
    Object(value, place, DescriptionKeys("interface"));
    if (value.contains("formatByte"))
      out.formatByte = Byte(value["formatByte"], place + "/formatByte");
    if (value.contains("languageId")) {
      out.languageId = Signed32(value["languageId"], place + "/languageId");
    }
    ForEach(value, place, "messages", [&](const Json& entry, const std::string& entryPlace) {
      Object(entry, entryPlace, DescriptionKeys("message"));
      Message message;
      message.id = Signed32(Required(entry, entryPlace, "id"), entryPlace + "/id");
      message.text = Text(Required(entry, entryPlace, "text"), entryPlace + "/text");
      out.messages.push_back(message);
    });
    if (value.contains("window")) {
      if (value.contains("templateFile") || value.contains("templateHex"))
        throw DescriptionError(place, "give window, templateFile or templateHex, one of them");
      out.templateBlock = TemplateBlockFromJson(value["window"], Member(place, "window"), *this);
    } else {
      out.templateBlock = FileOrHex(value, place, "template");
    }
    if (value.contains("images")) {
      if (value.contains("imagesFile") || value.contains("imagesHex"))
        throw DescriptionError(place, "give images, imagesFile or imagesHex, one of them");
      out.imagesBlock = ImagesBlockFromJson(
          value["images"], Member(place, "images"),
          [this](const Json& file, const std::string& filePlace) {
            return ReadNamedFile(file, filePlace);
          });
      // ReadNamedFile limits each file by itself, but several files can together exceed the limit,
      // so the finished block is measured too.
      if (out.imagesBlock.size() > kMaxBundleFileSize)
        throw DescriptionError(Member(place, "images"),
                               "make an images block of " + std::to_string(out.imagesBlock.size()) +
                                   " bytes, more than the " + SizeText(kMaxBundleFileSize) +
                                   " such a block may have");
    } else {
      out.imagesBlock = FileOrHex(value, place, "images");
    }
  }

  // The bytes of "<name>File" (a file relative to the description) or "<name>Hex".
  std::string FileOrHex(const Json& value, const std::string& place, const std::string& name) {
    const std::string fileKey = name + "File", hexKey = name + "Hex";
    if (value.contains(fileKey) && value.contains(hexKey)) {
      throw DescriptionError(place, "give " + fileKey + " or " + hexKey + ", not both");
    }
    if (value.contains(hexKey)) return Hex(value[hexKey], Member(place, hexKey));
    if (!value.contains(fileKey)) return "";
    return ReadNamedFile(value[fileKey], Member(place, fileKey));
  }

  // The bytes of the file that a string names, relative to the description's folder.
  std::string ReadNamedFile(const Json& file, const std::string& filePlace) {
    if (!file.is_string()) throw DescriptionError(filePlace, MustBe("a string", file));
    const std::string relative = file.get<std::string>();
    // Both parts are taken as UTF-8, whatever the system's own encoding for narrow paths. Joining
    // follows std::filesystem: an absolute name replaces baseFolder_ instead of being appended to
    // it.
    const std::filesystem::path path =
        std::filesystem::u8path(baseFolder_) / std::filesystem::u8path(relative);
    std::string bytes, error;
    if (!ReadFileBytes(path.u8string(), bytes, error, kMaxBundleFileSize)) {
      // The joined path is shown when it differs from what the description says, so that the user
      // sees which folder was searched; with an empty base folder it would just repeat the name.
      const std::string shownPath = path.u8string() == relative ? "" : " (" + path.u8string() + ")";
      throw DescriptionError(filePlace,
                             "cannot read \"" + relative + "\"" + shownPath + ": " + error);
    }
    return bytes;
  }

  // Reads one backup entry. Version and time each have a readable text form and a form of two
  // 32-bit numbers, and OneForm is called for both pairs before either form is read.
  Backup ReadBackup(const Json& value, const std::string& place) {
    Object(value, place, DescriptionKeys("backup"));
    Backup backup;
    backup.backupPath = Text(Required(value, place, "backup"), place + "/backup");
    backup.targetPath = Text(Required(value, place, "target"), place + "/target");
    OneForm(value, place, "version", "versionMS", "versionLS");
    OneForm(value, place, "time", "timeHigh", "timeLow");
    if (value.contains("version")) {
      const std::string text = Plain(value["version"], place + "/version");
      if (!ParseVersion(text, backup.versionMS, backup.versionLS)) {
        throw DescriptionError(place + "/version",
                               Excerpt(text) + " is not a version: four numbers 0 to 65535 "
                                               "with dots between them, such as \"1.2.3.4\"");
      }
    }
    if (value.contains("time")) {
      const std::string text = Plain(value["time"], place + "/time");
      std::string problem;
      if (!ParseFileTime(text, backup.timeHigh, backup.timeLow, problem)) {
        throw DescriptionError(place + "/time", Excerpt(text) + " " + problem);
      }
    }
    // Ties each numeric key to the field it fills, by reference, so that the loop writes straight
    // into backup. A key that is absent leaves its field as it was, so one half may be given
    // without the other.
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
    return backup;
  }

  // Goes through the known roots by index rather than through the document's keys, so that
  // out.registry[index], the two names and rootKeys[index] stay matched.
  void ReadRegistry(const Json& registry, Installation& out) {
    Object(registry, "/registry", DescriptionKeys("registry"));
    for (int index = 0; index < kRegistryRootCount; ++index) {
      const char* name = kRegistryRootNames[index];
      const char* shortName = kRegistryRootShortNames[index];
      if (registry.contains(name) && registry.contains(shortName)) {
        throw DescriptionError("/registry", std::string(shortName) + " and " + name +
                                                " are the same root: give it once");
      }
      // From here on name is the spelling the description uses, so places in messages point at a
      // key the user can find. If neither spelling is present, the root keeps its empty key.
      if (registry.contains(shortName)) name = shortName;
      if (!registry.contains(name)) continue;
      rootKeys[index] = name;
      const std::string place = Member("/registry", name);
      Object(registry[name], place, DescriptionKeys("registryRoot"));
      ReadKey(registry[name], place, out.registry[index], 0);
    }
  }

  // Reads the values and subkeys of one key, for a root as well as for a subkey; the caller has
  // already checked the object's keys. Depth is 0 for a root and grows by one for each subkey
  // level, so a key at depth kMaxKeyNesting is still accepted and one below it is refused.
  void ReadKey(const Json& value, const std::string& place, RegistryKey& key, int depth) {
    if (depth > block_format::kMaxKeyNesting) {
      throw DescriptionError(place, "nests keys deeper than " +
                                        std::to_string(block_format::kMaxKeyNesting) +
                                        " levels, more than a registry holds");
    }
    ForEach(value, place, "values", [&](const Json& entry, const std::string& entryPlace) {
      Object(entry, entryPlace, DescriptionKeys("value"));
      RegistryValue registryValue;
      registryValue.name = Text(Required(entry, entryPlace, "name"), entryPlace + "/name");
      // Without an action the value keeps RegistryValue's default. DescriptionWriter::Key leaves
      // out kDeleteValueAction, so that default and the omission have to agree.
      if (entry.contains("action")) {
        const Json& action = entry["action"];
        if (action.is_string()) {
          if (!ActionFromName(action.get<std::string>(), registryValue.action)) {
            throw DescriptionError(entryPlace + "/action",
                                   Excerpt(action.get<std::string>()) +
                                       " is not an action: \"delete\", \"keep\", or a number");
          }
        } else {
          registryValue.action = Unsigned32(action, entryPlace + "/action");
        }
      }
      key.values.push_back(registryValue);
    });
    ForEach(value, place, "keys", [&](const Json& entry, const std::string& entryPlace) {
      Object(entry, entryPlace, DescriptionKeys("key"));
      RegistrySubkey subkey;
      subkey.name = Text(Required(entry, entryPlace, "name"), entryPlace + "/name");
      // When a subkey is removed has to be said, either by a name in "remove" or by a number in
      // "flags". There is no default here, unlike a value's action: an entry with neither is an
      // error.
      OneForm(entry, entryPlace, "remove", "flags");
      if (entry.contains("remove")) {
        const std::string name = Plain(entry["remove"], entryPlace + "/remove");
        if (!FlagsFromRemoveName(name, subkey.flags)) {
          throw DescriptionError(entryPlace + "/remove",
                                 Excerpt(name) + " is not one of " + kRemoveNames);
        }
      } else if (entry.contains("flags")) {
        subkey.flags = Unsigned32(entry["flags"], entryPlace + "/flags");
      } else {
        throw DescriptionError(entryPlace + "/remove",
                               std::string("is missing: say when the key goes (") + kRemoveNames +
                                   "), or give its \"flags\"");
      }
      // Fills the subkey's contents before it is moved into the parent's list, so no reference
      // into that list is held while the list grows.
      ReadKey(entry, entryPlace, subkey.key, depth + 1);
      key.subkeys.push_back(std::move(subkey));
    });
  }

  // Step and base are both required once a layer is given, so a layer cannot mix one described
  // byte with one default byte.
  LayerKey Layer(const Json& value, const std::string& place) {
    Object(value, place, DescriptionKeys("layer"));
    LayerKey key;
    key.step = Byte(Required(value, place, "step"), place + "/step");
    key.base = Byte(Required(value, place, "base"), place + "/base");
    return key;
  }

};

// Visits every text of the installation outside its template block (TemplateBlockToJson decodes
// those), the registry's names without recursion: records nest up to 512 levels. `Record` is
// Installation or const Installation.
template <typename Record, typename Visit>
void ForEachText(Record& installation, Visit visit) {
  visit(installation.applicationName);
  visit(installation.runSelector);
  visit(installation.preUninstallCommand);
  for (auto& message : installation.messages) visit(message.text);
  for (auto& file : installation.shared) visit(file.path);
  for (auto& backup : installation.backups) {
    visit(backup.backupPath);
    visit(backup.targetPath);
  }
  for (auto& file : installation.files) visit(file);
  for (auto& directory : installation.directories) visit(directory);
  std::vector<decltype(&installation.registry[0])> pending;
  for (auto& root : installation.registry) pending.push_back(&root);
  while (!pending.empty()) {
    const auto key = pending.back();
    pending.pop_back();
    for (auto& value : key->values) visit(value.name);
    for (auto& subkey : key->subkeys) {
      visit(subkey.name);
      pending.push_back(&subkey.key);
    }
  }
}

bool AllTextsDecode(const Installation& installation, const CodePage& codePage) {
  bool all = true;
  ForEachText(installation,
              [&](const std::string& text) { all = all && CanDecode(text, codePage); });
  return all;
}

// Indentation grows with the nesting up to this level, and no further: a deep registry chain
// would otherwise make the output grow with the square of its depth.
const int kMaxIndentLevel = 16;

void WriteJson(const OrderedJson& value, int level, bool ensureAscii, std::string& out) {
  if (!value.is_structured() || value.empty()) {
    out += value.dump(-1, ' ', ensureAscii);
    return;
  }
  // At level 0 the members get 2 spaces and the closing bracket none; at level 15 they get 32 and
  // 30. From level 16 on both get 32, so deeper brackets no longer step inwards.
  const std::string inner = "\n" + std::string(2 * std::min(level + 1, kMaxIndentLevel), ' ');
  const std::string outer = "\n" + std::string(2 * std::min(level, kMaxIndentLevel), ' ');
  const bool object = value.is_object();
  out += object ? '{' : '[';
  bool first = true;
  for (auto item = value.begin(); item != value.end(); ++item) {
    out += first ? "" : ",";
    out += inner;
    first = false;
    // The key is wrapped in a JSON string so that dump adds the quotes and escapes, under the same
    // ASCII rule as the values.
    if (object) out += OrderedJson(item.key()).dump(-1, ' ', ensureAscii) + ": ";
    WriteJson(item.value(), level + 1, ensureAscii, out);
  }
  out += outer;
  out += object ? '}' : ']';
}

}  // namespace

bool InstallationFromJson(const std::string& json, const std::string& baseFolder, Installation& out,
                          std::string& error, Warnings* warnings,
                          std::set<std::string>* turnedOff) {
  // The JSON parser takes a NUL byte for the end of its input and would ignore what follows:
  // JSON text holds none, and one anywhere is an error.
  const size_t invalid = FindInvalidUtf8(json);
  const size_t nul = json.find('\0');
  if (nul != std::string::npos && nul < invalid) {
    error = LineColumn(PositionOf(json, nul)) +
            ": the byte 0x00 is not JSON text: descriptions hold no NUL bytes";
    return false;
  }
  if (invalid != std::string::npos) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(json[invalid]));
    error = LineColumn(PositionOf(json, invalid)) + ": the byte " + byte +
            " is not UTF-8: descriptions are UTF-8 text";
    return false;
  }
  Installation read;
  Warnings found;
  const char* rootKeys[kRegistryRootCount];
  std::set<std::string> noWarn;
  try {
    DescriptionBuilder builder(json);
    if (!Json::sax_parse(json, &builder)) {
      error = builder.error;
      return false;
    }
    DescriptionReader reader(baseFolder, &found);
    reader.Read(builder.root, read);
    std::copy(reader.rootKeys, reader.rootKeys + kRegistryRootCount, rootKeys);
    noWarn = reader.noWarn;
  } catch (const DescriptionError& descriptionError) {
    error = descriptionError.what();
    return false;
  } catch (const std::exception& other) {  // not expected; never a crash
    error = std::string("the top level: cannot be read: ") + other.what();
    return false;
  }
  const std::string unwritable = FindUnwritable(read, rootKeys);
  if (!unwritable.empty()) {
    error = unwritable;
    return false;
  }
  FindWarnings(read, found, rootKeys);
  if (warnings) {
    for (const Warning& warning : found) {
      if (!noWarn.count(warning.id)) warnings->push_back(warning);
    }
  }
  if (turnedOff) turnedOff->insert(noWarn.begin(), noWarn.end());
  out = std::move(read);
  return true;
}

std::string InstallationToJson(const Installation& installation) {
  CodePage codePage;
  FindCodePage(kDefaultCodePage, codePage);
  const bool latin1 = !AllTextsDecode(installation, codePage);
  if (latin1) codePage = Latin1CodePage();
  Installation texts = installation;
  ForEachText(texts, [&](std::string& text) { text = DecodeText(text, codePage); });

  DescriptionTop top;
  if (latin1) top.codePage = CodePageJson(codePage);
  top.application = std::move(texts.applicationName);
  top.runSelector = std::move(texts.runSelector);
  top.preUninstallCommand = std::move(texts.preUninstallCommand);
  if (texts.hasInterface) top.interface = InterfaceJson(texts, codePage);
  for (const SharedFile& file : texts.shared) {
    top.shared.push_back(SharedJson(file.path, file.comServer));
  }
  for (const Backup& backup : texts.backups) {
    top.backups.push_back(BackupJson(backup, backup.timeHigh || backup.timeLow));
  }
  top.files = std::move(texts.files);
  top.directories = std::move(texts.directories);
  top.registry = RegistryJson(texts.registry);
  top.layers = LayersJson(texts.innerLayer, texts.outerLayer);

  std::string out;
  WriteJson(DescriptionJson(std::move(top)), 0, latin1, out);
  return out + "\n";
}
