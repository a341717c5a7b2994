/*
 * Names the registry roots and compares descriptions field by field. Vectors compare element by
 * element, so order counts. A field added to a type needs adding to its operator too, or
 * differences in it go unnoticed.
 */
#include "block/installation.h"

// Indexed by RegistryRoot, so the order must follow that enum.
const char* const kRegistryRootNames[kRegistryRootCount] = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"};

bool operator==(const Message& a, const Message& b) { return a.id == b.id && a.text == b.text; }

bool operator==(const SharedFile& a, const SharedFile& b) {
  return a.path == b.path && a.comServer == b.comServer;
}

bool operator==(const Backup& a, const Backup& b) {
  return a.backupPath == b.backupPath && a.targetPath == b.targetPath &&
         a.versionMS == b.versionMS && a.versionLS == b.versionLS && a.timeHigh == b.timeHigh &&
         a.timeLow == b.timeLow;
}

bool operator==(const RegistryValue& a, const RegistryValue& b) {
  return a.name == b.name && a.action == b.action;
}

// Calls itself through the subkeys' operator, down to keys without subkeys. Names compare byte by
// byte, so "Software" and "SOFTWARE" differ here.
bool operator==(const RegistryKey& a, const RegistryKey& b) {
  return a.values == b.values && a.subkeys == b.subkeys;
}

bool operator==(const RegistrySubkey& a, const RegistrySubkey& b) {
  return a.flags == b.flags && a.name == b.name && a.key == b.key;
}

bool operator==(const LayerKey& a, const LayerKey& b) {
  return a.step == b.step && a.base == b.base;
}

bool operator==(const Installation& a, const Installation& b) {
  // The roots are a plain array, for which == would compare addresses, hence the loop.
  for (int root = 0; root < kRegistryRootCount; ++root) {
    if (!(a.registry[root] == b.registry[root])) return false;
  }
  // The interface fields count even when hasInterface is false on both sides.
  return a.applicationName == b.applicationName && a.runSelector == b.runSelector &&
         a.preUninstallCommand == b.preUninstallCommand && a.hasInterface == b.hasInterface &&
         a.formatByte == b.formatByte && a.languageId == b.languageId && a.messages == b.messages &&
         a.templateBlock == b.templateBlock && a.imagesBlock == b.imagesBlock &&
         a.shared == b.shared && a.backups == b.backups && a.files == b.files &&
         a.directories == b.directories && a.innerLayer == b.innerLayer &&
         a.outerLayer == b.outerLayer;
}
