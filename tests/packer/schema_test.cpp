// The description's JSON Schema against the readers: the same objects with the same keys, the
// same words for numbers, and a description for every field. (tests/packer/schema_check.py
// validates descriptions against it.)
#include <gtest/gtest.h>

#include <fstream>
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

const Json& Schema() {
  static const Json schema = [] {
    std::ifstream file(VELMAR_SCHEMA_PATH);
    std::stringstream text;
    text << file.rdbuf();
    return Json::parse(text.str());
  }();
  return schema;
}

const Json& Definition(const std::string& name) { return Schema()["$defs"][name]; }

// The enum words of one property of a definition, wherever an "anyOf" holds them.
std::set<std::string> Words(const Json& property) {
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
    EXPECT_EQ(definition.value("additionalProperties", true), false) << object.name;
    std::set<std::string> keys;
    for (const auto& item : definition["properties"].items()) keys.insert(item.key());
    EXPECT_EQ(keys, object.keys) << "the schema's " << object.name << " and its reader differ";
  }
  for (const auto& item : Schema()["$defs"].items()) {
    if (item.value().contains("properties")) {
      EXPECT_TRUE(readerObjects.count(item.key())) << item.key() << " has no reader";
    }
  }
  std::set<std::string> roots(kRegistryRootNames, kRegistryRootNames + kRegistryRootCount);
  roots.insert(kRegistryRootShortNames, kRegistryRootShortNames + kRegistryRootCount);
  EXPECT_EQ(roots, DescriptionKeys("registry"));
}

TEST(Schema, EveryFieldHasADescription) {
  for (const auto& definition : Schema()["$defs"].items()) {
    if (!definition.value().contains("properties")) continue;
    EXPECT_TRUE(definition.value().contains("description")) << definition.key();
    for (const auto& property : definition.value()["properties"].items()) {
      const Json& field = property.value();
      bool described = field.contains("description");
      if (!described && field.contains("$ref")) {
        const std::string target =
            field["$ref"].get<std::string>().substr(std::string("#/$defs/").size());
        described = Definition(target).contains("description");
      }
      EXPECT_TRUE(described) << definition.key() << "/" << property.key();
    }
  }
}

TEST(Schema, HasTheReadersWordsForNumbers) {
  std::set<std::string> removeNames;
  for (uint32_t flags = 0; flags < 8; ++flags) {
    if (!RemoveName(flags).empty()) removeNames.insert(RemoveName(flags));
  }
  EXPECT_EQ(Words(Definition("key")["properties"]["remove"]), removeNames);
  EXPECT_EQ(Words(Definition("value")["properties"]["action"]),
            (std::set<std::string>{ActionName(0), ActionName(1)}));

  std::set<std::string> types, placements, subtypes;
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
      for (const Json& number : branch["enum"]) schemaCodePages.insert(number.get<int>());
    }
  }
  EXPECT_EQ(schemaCodePages, codePages);

  std::vector<std::string> ids, schemaIds;
  for (size_t i = 0; i < kWarningIdCount; ++i) ids.push_back(kWarningIds[i].id);
  const Json& noWarn = Definition("description")["properties"]["noWarn"]["items"];
  for (const Json& id : noWarn["enum"]) schemaIds.push_back(id.get<std::string>());
  EXPECT_EQ(schemaIds, ids);
  EXPECT_EQ(noWarn["enumDescriptions"].size(), ids.size());
}

}  // namespace
