#include "description/description_keys.h"

#include <cstring>

const std::vector<DescriptionObject>& DescriptionObjects() {
  static const std::vector<DescriptionObject> objects = {
      // "$schema" names the schema for an editor; the reader ignores its value. "noWarn" turns
      // warnings off by their ids.
      {"description",
       {"$schema", "noWarn", "codePage", "application", "runSelector", "preUninstallCommand",
        "interface", "shared", "backups", "files", "directories", "registry", "layers"}},
      {"interface",
       {"formatByte", "languageId", "messages", "templateFile", "templateHex", "imagesFile",
        "imagesHex", "window", "images"}},
      {"message", {"id", "text"}},
      {"shared", {"path", "comServer"}},
      {"backup",
       {"backup", "target", "version", "versionMS", "versionLS", "time", "timeHigh", "timeLow"}},
      {"registry",
       {"HKCR", "HKCU", "HKLM", "HKU", "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
        "HKEY_LOCAL_MACHINE", "HKEY_USERS"}},
      {"registryRoot", {"values", "keys"}},
      {"value", {"name", "action"}},
      {"key", {"name", "remove", "flags", "values", "keys"}},
      {"layers", {"inner", "outer"}},
      {"layer", {"step", "base"}},
      {"window",
       {"version", "skipped", "style", "extendedStyle", "reserved", "placement", "x", "y", "width",
        "height", "font", "caption", "controls"}},
      {"font", {"face", "size", "bold", "italic", "flags"}},
      {"control",
       {"type", "subtype", "id", "x", "y", "width", "height", "style", "extendedStyle", "bold",
        "textColour", "backgroundColour", "text", "image", "extra", "versionOneWord"}},
      {"link", {"link", "text"}},
      {"image", {"id", "file", "hex"}},
  };
  return objects;
}

const std::set<std::string>& DescriptionKeys(const char* object) {
  for (const DescriptionObject& each : DescriptionObjects()) {
    // Compares the characters, since two equal literals need not share an address.
    if (std::strcmp(each.name, object) == 0) return each.keys;
  }
  // Static too, because the function returns a reference and a local set would be gone by then.
  static const std::set<std::string> none;
  return none;
}
