// The description's JSON Schema against the readers: the same objects with the same keys, the
// same words for numbers, and a description for every field. (tests/packer/schema_check.py
// validates descriptions against it.)
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "block/readable_forms.h"
#include "block/warnings.h"
#include "description/code_page.h"
#include "description/description_keys.h"
#include "window/template_names.h"

namespace {

using Json = nlohmann::json;

// Reads and parses the schema on the first call and keeps it for later ones. A file that does not
// open leaves the text empty, and Json::parse then throws, so the calling test fails instead of
// passing on an empty schema.
const Json& Schema() {
  static const Json schema = [] {
    std::ifstream file(VELMAR_SCHEMA_PATH);
    std::stringstream text;
    text << file.rdbuf();
    return Json::parse(text.str());
  }();
  return schema;
}

// Looks a name up in the const schema, where operator[] adds no missing key and must not be asked
// for one: the caller makes sure that the name exists, as the first test does with contains.
const Json& Definition(const std::string& name) { return Schema()["$defs"][name]; }

// The enum words of one property of a definition, wherever an "anyOf" holds them.
std::set<std::string> Words(const Json& property) {
  // Collects from the property's own enum and, by recursion, from the branches of its anyOf; a
  // $ref is not followed. {"anyOf": [{"enum": ["a", "b"]}, {"type": "integer"}]} gives a and b.
  std::set<std::string> words;
  if (property.contains("enum")) {
    for (const Json& word : property["enum"]) {
      if (word.is_string()) words.insert(word.get<std::string>());
    }
  }
  if (property.contains("anyOf")) {
    for (const Json& branch : property["anyOf"]) {
      const std::set<std::string> inner = Words(branch);
      words.insert(inner.begin(), inner.end());
    }
  }
  return words;
}

TEST(Schema, DefinesEveryObjectWithTheKeysItsReaderKnows) {
  std::set<std::string> readerObjects;
  for (const DescriptionObject& object : DescriptionObjects()) {
    readerObjects.insert(object.name);
    ASSERT_TRUE(Schema()["$defs"].contains(object.name)) << object.name;
    const Json& definition = Definition(object.name);
    // An absent additionalProperties counts as true, the JSON Schema default, and fails: the
    // schema has to refuse unknown keys explicitly.
    EXPECT_EQ(definition.value("additionalProperties", true), false) << object.name;
    std::set<std::string> keys;
    for (const auto& item : definition["properties"].items()) keys.insert(item.key());
    EXPECT_EQ(keys, object.keys) << "the schema's " << object.name << " and its reader differ";
  }
  // The other direction: a definition with properties has to belong to a reader's object.
  // Definitions without properties are passed over, since they list no keys to compare.
  for (const auto& item : Schema()["$defs"].items()) {
    if (item.value().contains("properties")) {
      EXPECT_TRUE(readerObjects.count(item.key())) << item.key() << " has no reader";
    }
  }
  std::set<std::string> roots(kRegistryRootNames, kRegistryRootNames + kRegistryRootCount);
  roots.insert(kRegistryRootShortNames, kRegistryRootShortNames + kRegistryRootCount);
  EXPECT_EQ(roots, DescriptionKeys("registry"));
}

// The descriptions of the schemas that also apply to a value through $ref, anyOf, oneOf and
// allOf. An editor such as VS Code shows the first description it meets for a value, and it
// meets these before the property's own: the property's would never show.
void AppliedDescriptions(const Json& schema, const std::string& path, std::set<std::string>& seen,
                         std::vector<std::string>& found) {
  for (const char* key : {"anyOf", "oneOf", "allOf"}) {
    if (!schema.contains(key)) continue;
    for (size_t i = 0; i < schema[key].size(); ++i) {
      const Json& branch = schema[key][i];
      const std::string at = path + "/" + key + "/" + std::to_string(i);
      if (branch.contains("description")) found.push_back(at);
      AppliedDescriptions(branch, at, seen, found);
    }
  }
  if (schema.contains("$ref")) {
    const std::string ref = schema["$ref"].get<std::string>();
    // A reference met before ends the walk here. That keeps a definition that refers to itself
    // from recursing for ever, and counts a definition once when two branches refer to it.
    if (!seen.insert(ref).second) return;
    // Cuts off the 8 characters of the prefix: "#/$defs/colour" becomes "colour". References of
    // another form are not understood.
    const Json& target = Definition(ref.substr(std::string("#/$defs/").size()));
    if (target.contains("description")) found.push_back(ref);
    AppliedDescriptions(target, ref, seen, found);
  }
}

// Visits every schema of a value that a property, an array's items or an object's other
// members give.
template <typename Visit>
void ForEachFieldSchema(const Json& schema, const std::string& path, Visit visit) {
  if (!schema.is_object()) return;
  if (schema.contains("properties")) {
    for (const auto& property : schema["properties"].items()) {
      // The last argument is true for a named property, which has to have a description; items and
      // additionalProperties pass false, and for them a missing one is accepted.
      visit(property.value(), path + "/properties/" + property.key(), true);
    }
  }
  for (const char* key : {"items", "additionalProperties"}) {
    if (schema.contains(key) && schema[key].is_object()) {
      visit(schema[key], path + "/" + key, false);
    }
  }
  // Descends through the objects and arrays below, $defs and the properties map included, so a
  // path grows like /$defs/control/properties/text. visit is copied at each level: what it gathers
  // has to be captured by reference.
  for (const auto& item : schema.items()) {
    if (item.value().is_object()) {
      ForEachFieldSchema(item.value(), path + "/" + item.key(), visit);
    } else if (item.value().is_array()) {
      for (size_t i = 0; i < item.value().size(); ++i) {
        ForEachFieldSchema(item.value()[i], path + "/" + item.key() + "/" + std::to_string(i),
                           visit);
      }
    }
  }
}

TEST(Schema, EveryFieldShowsItsOwnDescription) {
  for (const auto& definition : Schema()["$defs"].items()) {
    if (definition.value().contains("properties")) {
      EXPECT_TRUE(definition.value().contains("description") ||
                  definition.value().contains("$comment"))
          << definition.key();
    }
  }
  std::set<std::string> visited;
  ForEachFieldSchema(Schema(), "", [&](const Json& field, const std::string& path, bool property) {
    visited.insert(path);
    // Fresh for each field: with a shared set, a definition used by two fields would count for the
    // first alone.
    std::set<std::string> seen;
    std::vector<std::string> applied;
    AppliedDescriptions(field, path, seen, applied);
    if (field.contains("description")) {
      for (const std::string& other : applied) {
        ADD_FAILURE() << path << ": an editor shows the description of " << other
                      << " in place of its own";
      }
    } else if (property) {
      // None means that the editor has nothing to show, two that it shows the first and hides the
      // other. A bare $ref to a definition with a description gives exactly one.
      EXPECT_EQ(applied.size(), 1u) << path << " has no description of its own or of one "
                                           "definition that it refers to";
    }
  });
  // Without these paths a walk that visits nothing would pass. They stand for a property, an
  // array's items and an additionalProperties schema inside an anyOf branch.
  for (const char* path : {"/$defs/description/properties/application",
                           "/$defs/description/properties/files/items",
                           "/$defs/control/properties/text/anyOf/2/additionalProperties"}) {
    EXPECT_TRUE(visited.count(path)) << path;
  }
}

// Every word of an enum has a text for the editor, in its order.
TEST(Schema, EnumDescriptionsGoWithTheirWords) {
  size_t enums = 0;
  std::function<void(const Json&, const std::string&)> walk = [&](const Json& node,
                                                                  const std::string& path) {
    if (node.is_object()) {
      if (node.contains("enumDescriptions")) {
        ++enums;
        // ASSERT_TRUE returns from this call of the lambda alone: the node's children are skipped
        // and the walk goes on with its siblings.
        ASSERT_TRUE(node.contains("enum")) << path;
        EXPECT_EQ(node["enumDescriptions"].size(), node["enum"].size()) << path;
      }
      for (const auto& item : node.items()) walk(item.value(), path + "/" + item.key());
    } else if (node.is_array()) {
      for (size_t i = 0; i < node.size(); ++i) walk(node[i], path + "/" + std::to_string(i));
    }
  };
  walk(Schema(), "");
  const Json& properties = Definition("description")["properties"];
  // The walk checks enums that have enumDescriptions and passes over those without, so the ones
  // that must have them are named here.
  EXPECT_TRUE(Definition("key")["properties"]["remove"].contains("enumDescriptions"));
  EXPECT_TRUE(Definition("value")["properties"]["action"]["anyOf"][0].contains("enumDescriptions"));
  for (const Json& branch : properties["codePage"]["anyOf"]) {
    EXPECT_TRUE(branch.contains("enumDescriptions")) << branch.dump();
  }
}

TEST(Schema, HasTheReadersWordsForNumbers) {
  std::set<std::string> removeNames;
  // Three flag bits give 8 combinations; an empty name marks a combination that has no word.
  for (uint32_t flags = 0; flags < 8; ++flags) {
    if (!RemoveName(flags).empty()) removeNames.insert(RemoveName(flags));
  }
  EXPECT_EQ(Words(Definition("key")["properties"]["remove"]), removeNames);
  EXPECT_EQ(Words(Definition("value")["properties"]["action"]),
            (std::set<std::string>{ActionName(0), ActionName(1)}));

  std::set<std::string> types, placements, subtypes;
  // The names are found by trying numbers, so a name for a number of 64 or more would go unnoticed
  // until the limit is raised.
  for (int32_t type = 0; type < 64; ++type) {
    if (!template_names::TypeName(type).empty()) types.insert(template_names::TypeName(type));
  }
  for (uint32_t placement = 0; placement < 64; ++placement) {
    if (!template_names::PlacementName(placement).empty())
      placements.insert(template_names::PlacementName(placement));
  }
  for (uint32_t subtype = 0; subtype < 64; ++subtype) {
    if (!template_names::SubtypeName(subtype).empty())
      subtypes.insert(template_names::SubtypeName(subtype));
  }
  const Json& control = Definition("control")["properties"];
  EXPECT_EQ(Words(control["type"]), types);
  EXPECT_EQ(Words(control["subtype"]), subtypes);
  EXPECT_EQ(Words(Definition("window")["properties"]["placement"]), placements);
  std::set<std::string> colours;
  // Each word goes to a number and back. Two words for one colour would come back as a single
  // text, and the sets would differ.
  for (const std::string& word : Words(Definition("colour"))) {
    uint32_t colour = 0;
    std::string error;
    EXPECT_TRUE(template_names::ParseColour(word, colour, error)) << word;
    colours.insert(template_names::ColourText(colour));
  }
  EXPECT_EQ(colours, Words(Definition("colour")));

  std::set<int> codePages;
  for (int number = 0; number < 65536; ++number) {
    CodePage codePage;
    if (FindCodePage(number, codePage)) codePages.insert(number);
  }
  std::set<int> schemaCodePages;
  for (const Json& branch : Definition("description")["properties"]["codePage"]["anyOf"]) {
    if (branch.contains("enum")) {
      for (const Json& number : branch["enum"]) {
        if (number.is_number_integer()) schemaCodePages.insert(number.get<int>());
      }
    }
  }
  EXPECT_EQ(schemaCodePages, codePages);

  // Vectors, not sets: the ids have to stand in the order of kWarningIds, because their
  // enumDescriptions go by position.
  std::vector<std::string> ids, schemaIds;
  for (size_t i = 0; i < kWarningIdCount; ++i) ids.push_back(kWarningIds[i].id);
  const Json& noWarn = Definition("description")["properties"]["noWarn"]["items"];
  for (const Json& id : noWarn["enum"]) schemaIds.push_back(id.get<std::string>());
  EXPECT_EQ(schemaIds, ids);
  EXPECT_EQ(noWarn["enumDescriptions"].size(), ids.size());
}

}  // namespace
