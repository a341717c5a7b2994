#include "description/description_records.h"

#include "block/block_format.h"
#include "block/byte_text.h"
#include "block/readable_forms.h"
#include "description/description_fields.h"
#include "description/template_json.h"

namespace {

// The keys that both a record and the places of its items name.
const char* const kFilesKey = "files";
const char* const kDirectoriesKey = "directories";
const char* const kBackupsKey = "backups";
const char* const kRegistryKey = "registry";
const char* const kValuesKey = "values";
const char* const kKeysKey = "keys";

OrderedJson ValueJson(const RegistryValue& value) {
  OrderedJson entry = {{"name", value.name}};
  if (value.action != block_format::kDeleteValueAction) {
    const std::string name = ActionName(value.action);
    if (name.empty()) {
      entry["action"] = value.action;
    } else {
      entry["action"] = name;
    }
  }
  return entry;
}

// Adds a key's "values" and "keys" to its record, each when it is not empty.
void AddKeyContents(const RegistryKey& key, OrderedJson& record);

OrderedJson SubkeyJson(const RegistrySubkey& subkey) {
  OrderedJson entry = {{"name", subkey.name}};
  const std::string remove = RemoveName(subkey.flags);
  if (remove.empty()) {
    entry["flags"] = subkey.flags;
  } else {
    entry["remove"] = remove;
  }
  AddKeyContents(subkey.key, entry);
  return entry;
}

void AddKeyContents(const RegistryKey& key, OrderedJson& record) {
  if (!key.values.empty()) {
    OrderedJson values = OrderedJson::array();
    for (const RegistryValue& value : key.values) values.push_back(ValueJson(value));
    record[kValuesKey] = std::move(values);
  }
  if (!key.subkeys.empty()) {
    OrderedJson keys = OrderedJson::array();
    for (const RegistrySubkey& subkey : key.subkeys) keys.push_back(SubkeyJson(subkey));
    record[kKeysKey] = std::move(keys);
  }
}

bool Written(const OrderedJson& value) { return !value.is_null() && !value.empty(); }

}  // namespace

OrderedJson CodePageJson(const CodePage& codePage) {
  if (codePage.high) return codePage.number;
  return codePage.Name();
}

OrderedJson InterfaceJson(const Installation& installation, const CodePage& codePage) {
  const Installation defaults;
  OrderedJson bundle = OrderedJson::object();
  if (installation.formatByte != defaults.formatByte) {
    bundle["formatByte"] = installation.formatByte;
  }
  if (installation.languageId != defaults.languageId) {
    bundle["languageId"] = installation.languageId;
  }
  if (!installation.messages.empty()) {
    OrderedJson messages = OrderedJson::array();
    for (const Message& message : installation.messages) {
      messages.push_back({{"id", message.id}, {"text", message.text}});
    }
    bundle["messages"] = std::move(messages);
  }
  if (!installation.templateBlock.empty()) {
    OrderedJson window = TemplateBlockToJson(installation.templateBlock, codePage);
    if (window.is_null())
      bundle["templateHex"] = HexDigits(installation.templateBlock);
    else
      bundle["window"] = std::move(window);
  }
  if (!installation.imagesBlock.empty()) {
    OrderedJson images = ImagesBlockToJson(installation.imagesBlock);
    if (images.is_null())
      bundle["imagesHex"] = HexDigits(installation.imagesBlock);
    else
      bundle["images"] = std::move(images);
  }
  return bundle;
}

OrderedJson SharedJson(const std::string& path, bool comServer) {
  OrderedJson entry = {{"path", path}};
  if (comServer) entry["comServer"] = true;
  return entry;
}

OrderedJson BackupJson(const Backup& backup, bool timeKnown) {
  OrderedJson entry = {{"backup", backup.backupPath}, {"target", backup.targetPath}};
  if (backup.versionMS || backup.versionLS) {
    entry["version"] = VersionText(backup.versionMS, backup.versionLS);
  }
  if (timeKnown) {
    const std::string time = FileTimeText(backup.timeHigh, backup.timeLow);
    if (time.empty()) {
      entry["timeHigh"] = backup.timeHigh;
      entry["timeLow"] = backup.timeLow;
    } else {
      entry["time"] = time;
    }
  }
  return entry;
}

OrderedJson RegistryJson(const RegistryKey (&roots)[kRegistryRootCount]) {
  OrderedJson registry = OrderedJson::object();
  for (int index = 0; index < kRegistryRootCount; ++index) {
    const RegistryKey& key = roots[index];
    if (key.values.empty() && key.subkeys.empty()) continue;
    OrderedJson record = OrderedJson::object();
    AddKeyContents(key, record);
    registry[kRegistryRootShortNames[index]] = std::move(record);
  }
  return registry;
}

OrderedJson LayersJson(const LayerKey& inner, const LayerKey& outer) {
  const Installation defaults;
  OrderedJson layers = OrderedJson::object();
  const auto layer = [](const LayerKey& key) {
    return OrderedJson{{"step", key.step}, {"base", key.base}};
  };
  if (!(inner == defaults.innerLayer)) layers["inner"] = layer(inner);
  if (!(outer == defaults.outerLayer)) layers["outer"] = layer(outer);
  return layers;
}

OrderedJson DescriptionJson(DescriptionTop top) {
  OrderedJson root = OrderedJson::object();
  if (!top.schema.empty()) root["$schema"] = std::move(top.schema);
  if (!top.noWarn.empty()) root["noWarn"] = std::move(top.noWarn);
  if (!top.codePage.is_null()) root["codePage"] = std::move(top.codePage);
  root["application"] = std::move(top.application);
  const std::string impliedSelector = top.preUninstallCommand.empty() ? "" : kRunningSelector;
  if (top.runSelector != impliedSelector) root["runSelector"] = std::move(top.runSelector);
  if (!top.preUninstallCommand.empty()) {
    root["preUninstallCommand"] = std::move(top.preUninstallCommand);
  }
  if (!top.interface.is_null()) root["interface"] = std::move(top.interface);
  if (Written(top.shared)) root["shared"] = std::move(top.shared);
  if (Written(top.backups)) root[kBackupsKey] = std::move(top.backups);
  if (!top.files.empty()) root[kFilesKey] = std::move(top.files);
  if (!top.directories.empty()) root[kDirectoriesKey] = std::move(top.directories);
  if (Written(top.registry)) root[kRegistryKey] = std::move(top.registry);
  if (Written(top.layers)) root["layers"] = std::move(top.layers);
  return root;
}

std::string FilePlace(size_t index) { return Element(Member("", kFilesKey), index); }
std::string DirectoryPlace(size_t index) { return Element(Member("", kDirectoriesKey), index); }
std::string BackupPlace(size_t index) { return Element(Member("", kBackupsKey), index); }
std::string RootPlace(RegistryRoot root) {
  return Member(Member("", kRegistryKey), kRegistryRootShortNames[root]);
}
std::string ValuePlace(const std::string& keyPlace, size_t index) {
  return Element(Member(keyPlace, kValuesKey), index);
}
std::string SubkeyPlace(const std::string& keyPlace, size_t index) {
  return Element(Member(keyPlace, kKeysKey), index);
}

std::vector<OrderedJson*> InterfaceFileNames(OrderedJson& interface) {
  std::vector<OrderedJson*> names;
  for (const char* key : {"templateFile", "imagesFile"}) {
    if (interface.contains(key)) names.push_back(&interface[key]);
  }
  if (interface.contains("images") && interface["images"].is_array()) {
    for (OrderedJson& image : interface["images"]) {
      if (image.is_object() && image.contains("file")) names.push_back(&image["file"]);
    }
  }
  return names;
}
