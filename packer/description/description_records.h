// The records of a description as JSON, written from plain values: describe writes its
// description with them from what it finds on this machine, InstallationToJson from a block.
// Texts are UTF-8 here, also in the block's record types (Backup, RegistryKey) that some of them
// take; numbers take their readable forms (readable_forms.h) wherever those are exact, and
// values equal to their defaults are left out. Keys come out in the order of the documentation.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "block/installation.h"
#include "description/code_page.h"

using OrderedJson = nlohmann::ordered_json;

// "codePage": the code page's number, or "latin1".
OrderedJson CodePageJson(const CodePage& codePage);

// "interface", from the block's interface bundle: the fields that differ from their defaults,
// the messages (their texts UTF-8), the template as a "window" and the images as "images" where
// those write them back byte for byte (else as hex; the template's texts decoded in codePage).
OrderedJson InterfaceJson(const Installation& installation, const CodePage& codePage);

// A shared file: "path", and "comServer" for a COM server.
OrderedJson SharedJson(const std::string& path, bool comServer);

// A backup: "backup", "target", "version" unless it is 0.0.0.0, and, when `timeKnown`, "time"
// ("timeHigh" and "timeLow" for a time after the year 9999).
OrderedJson BackupJson(const Backup& backup, bool timeKnown);

// "registry": the record of each root that holds a value or a key, by its short name (HKCU).
// A key's record lists its "values" (a "name", and an "action" other than delete) and its
// "keys" (a "name", "remove" or, without a word for them, "flags", then the key's own record).
OrderedJson RegistryJson(const RegistryKey (&roots)[kRegistryRootCount]);

// "layers": the layer keys that differ from the uninstaller's defaults.
OrderedJson LayersJson(const LayerKey& inner, const LayerKey& outer);

// The top level, in its key order. A field that is empty (a null JSON value, an empty list) is
// left out, and "runSelector" when it is the one that the pre-uninstall command implies.
struct DescriptionTop {
  std::string schema;  // "$schema"
  std::vector<std::string> noWarn;
  OrderedJson codePage;  // CodePageJson
  std::string application, runSelector, preUninstallCommand;
  OrderedJson interface;        // an object, written even when it is empty
  OrderedJson shared, backups;  // arrays of SharedJson and BackupJson
  std::vector<std::string> files, directories;
  OrderedJson registry;  // RegistryJson
  OrderedJson layers;    // LayersJson
};
OrderedJson DescriptionJson(DescriptionTop top);

// The places (JSON pointers) of those records in a description, for messages about them:
// "/files/2", "/registry/HKCU", "/registry/HKCU/keys/0/values/1".
std::string FilePlace(size_t index);
std::string DirectoryPlace(size_t index);
std::string BackupPlace(size_t index);
std::string RootPlace(RegistryRoot root);
std::string ValuePlace(const std::string& keyPlace, size_t index);
std::string SubkeyPlace(const std::string& keyPlace, size_t index);

// The members of an interface object that name files relative to the description's folder
// ("templateFile", "imagesFile", each image's "file"), whatever their type, for a writer that
// puts the interface into a description in another folder.
std::vector<OrderedJson*> InterfaceFileNames(OrderedJson& interface);
