// The description of one installation, as the uninstaller's information block records it.
//
// Every text is a run of single-byte characters in the system's ANSI code page, held as raw
// bytes in a std::string.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "block/block_format.h"

struct Message {
  int32_t id = 0;
  std::string text;
};

// Written as the path, followed by "|CTRL" for a self-registering COM server or control.
struct SharedFile {
  std::string path;
  bool comServer = false;
};

// A file the installer replaced after keeping a copy of it. The copy goes back to targetPath
// only while the file there still has this version and last-write time.
struct Backup {
  std::string backupPath, targetPath;
  uint32_t versionMS = 0, versionLS = 0;  // (major << 16 | minor), (build << 16 | revision)
  uint32_t timeHigh = 0, timeLow = 0;     // 64-bit file time, split in halves
};

struct RegistryValue {
  std::string name;
  uint32_t action = block_format::kDeleteValueAction;
};

struct RegistrySubkey;

// The record of one key: values to process, then subkeys, each with its own record.
struct RegistryKey {
  std::vector<RegistryValue> values;
  std::vector<RegistrySubkey> subkeys;
};

struct RegistrySubkey {
  uint32_t flags = 0;  // block_format's subkey flags
  std::string name;  // relative to the parent key
  RegistryKey key;
};

// The registry section holds one record per root, in this order.
enum RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users, kRegistryRootCount };
extern const char* const kRegistryRootNames[kRegistryRootCount];

// One wrapping layer's scrambling: byte i of the payload gains base + (i + 1) * step.
struct LayerKey {
  uint8_t step = 0, base = 0;
};

// The run selector that lets the pre-uninstall command run; "", "100" and "101" keep it from
// running.
const char* const kRunningSelector = "1";

struct Installation {
  std::string applicationName, runSelector, preUninstallCommand;

  // Without the interface bundle the uninstaller runs silently, without messages or window.
  bool hasInterface = true;
  uint8_t formatByte = 1;
  int32_t languageId = 1033;
  std::vector<Message> messages;
  std::string templateBlock, imagesBlock;  // opaque here: the dialog template and its images

  std::vector<SharedFile> shared;
  std::vector<Backup> backups;
  std::vector<std::string> files;
  std::vector<std::string> directories;  // each listed after the directories inside it
  RegistryKey registry[kRegistryRootCount];

  LayerKey innerLayer{59, 167}, outerLayer{113, 29};
};

bool operator==(const Message& a, const Message& b);
bool operator==(const SharedFile& a, const SharedFile& b);
bool operator==(const Backup& a, const Backup& b);
bool operator==(const RegistryValue& a, const RegistryValue& b);
bool operator==(const RegistryKey& a, const RegistryKey& b);
bool operator==(const RegistrySubkey& a, const RegistrySubkey& b);
bool operator==(const LayerKey& a, const LayerKey& b);
bool operator==(const Installation& a, const Installation& b);
