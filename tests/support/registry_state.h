// Registry state for tests: keys and values made before a run and checked after it, and scratch
// keys that go with the test that owns them.
#pragma once

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

bool SetRegistryString(HKEY root, const std::string& key, const std::string& name,
                       const std::string& value);
bool CreateRegistryKey(HKEY root, const std::string& key);
bool RegistryKeyExists(HKEY root, const std::string& key);
bool RegistryValueExists(HKEY root, const std::string& key, const std::string& name);
// Deletes the key with everything below it; a missing key is fine.
void DeleteRegistryTree(HKEY root, const std::string& key);

// A scratch key owned by one test: what an earlier run left under its name is removed when the
// owner is made, and the key goes with everything below it when the owner goes, also when a
// failed assertion ends the test early.
class ScratchKey {
public:
  // Names the key without making it: the test, or the program it runs, makes what it needs.
  ScratchKey(HKEY root, std::string path);
  ~ScratchKey();
  ScratchKey(const ScratchKey&) = delete;
  ScratchKey& operator=(const ScratchKey&) = delete;

  // The path of a key below this one, relative to the root; Path() is this key's own.
  std::string Path(const std::string& relative = "") const;

private:
  HKEY root_;  // a predefined root, not owned
  std::string path_;
};

// The key under HKEY_CURRENT_USER whose values Wine applies to every program of this file name.
std::string WineAppDefaultsKey(const std::string& programName);

bool SetRegistryDword(HKEY root, const std::string& key, const std::string& name, DWORD value);
// The value as a DWORD, or -1 when there is none.
long long RegistryDword(HKEY root, const std::string& key, const std::string& name);
void DeleteRegistryValue(HKEY root, const std::string& key, const std::string& name);

// A value of any type with exactly these bytes, and a value's type and bytes read back.
struct RegistryValueData {
  bool exists;
  DWORD type;
  std::string bytes;
  bool operator==(const RegistryValueData& other) const {
    return exists == other.exists && type == other.type && bytes == other.bytes;
  }
};
inline std::ostream& operator<<(std::ostream& out, const RegistryValueData& data) {
  if (!data.exists) return out << "(no value)";
  out << "type " << data.type << ", bytes";
  for (unsigned char each : data.bytes) out << ' ' << static_cast<int>(each);
  return out;
}
bool SetRegistryValue(HKEY root, const std::string& key, const std::string& name, DWORD type,
                      const std::string& bytes);
RegistryValueData ReadRegistryValue(HKEY root, const std::string& key, const std::string& name);

// The shared-file reference counts.
extern const char kSharedDllsKey[];

// The files that the delayed move deletes at the next start of Windows: the names whose new
// name is empty in the system's list of pending renames.
std::vector<std::string> PendingDeletions();
// Takes every pending deletion of a path that starts with the prefix off the list again.
void ForgetPendingDeletions(const std::string& pathPrefix);
