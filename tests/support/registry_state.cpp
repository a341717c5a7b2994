/*
 * Sets up, inspects and clears registry state for tests through the ANSI registry API. The helpers
 * share no open handles: each opens the key it needs, does its work and closes it, so calls can
 * come in any order. Writers create a missing key, while readers and deleters leave it missing and
 * report absence or do nothing. The last part reads and edits the system-wide list of file
 * operations that Windows carries out at the next restart.
 */
#include "registry_state.h"

#include <utility>
#include <vector>

// The size passed is one more than the string's length, so the terminating NUL is stored too:
// "abc" takes 4 bytes.
bool SetRegistryString(HKEY root, const std::string& key, const std::string& name,
                       const std::string& value) {
  HKEY opened = nullptr;
  if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LONG result =
      RegSetValueExA(opened, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1));
  RegCloseKey(opened);
  return result == ERROR_SUCCESS;
}

// Succeeds as well when the key is already there, since RegCreateKeyExA then opens it; its values
// and subkeys stay as they are.
bool CreateRegistryKey(HKEY root, const std::string& key) {
  HKEY opened = nullptr;
  if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(opened);
  return true;
}

bool RegistryKeyExists(HKEY root, const std::string& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

bool RegistryValueExists(HKEY root, const std::string& key, const std::string& name) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  // With no buffers for type or data, the query only tells whether the name is there, so a value
  // of any type or size counts.
  const LONG result = RegQueryValueExA(opened, name.c_str(), nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(opened);
  return result == ERROR_SUCCESS;
}

// Works depth first, because on the NT family RegDeleteKeyA refuses a key that still has subkeys.
// A missing key ends the call at once.
void DeleteRegistryTree(HKEY root, const std::string& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS) return;
  std::vector<std::string> names;
  char name[256];
  // Names are gathered before anything is deleted: removing a subkey during the enumeration would
  // shift the indexes and skip some of its siblings.
  for (DWORD index = 0;; ++index) {
    // Reset on each pass, because the call replaces the buffer size with the length of the name it
    // found.
    DWORD length = sizeof name;
    if (RegEnumKeyExA(opened, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    names.push_back(name);
  }
  RegCloseKey(opened);
  for (const std::string& child : names) DeleteRegistryTree(root, key + "\\" + child);
  RegDeleteKeyA(root, key.c_str());
}

// An empty path would name the root itself, and removing that would empty the whole root.
ScratchKey::ScratchKey(HKEY root, std::string path) : root_(root), path_(std::move(path)) {
  // Clears what an earlier, interrupted run may have left. The key itself is not created here.
  if (!path_.empty()) DeleteRegistryTree(root_, path_);
}

ScratchKey::~ScratchKey() {
  if (!path_.empty()) DeleteRegistryTree(root_, path_);
}

std::string ScratchKey::Path(const std::string& relative) const {
  // An empty relative path gives the scratch key itself, without a trailing backslash that would
  // make it another path.
  return relative.empty() ? path_ : path_ + "\\" + relative;
}

std::string WineAppDefaultsKey(const std::string& programName) {
  return "Software\\Wine\\AppDefaults\\" + programName;
}

const char kSharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

bool SetRegistryDword(HKEY root, const std::string& key, const std::string& name, DWORD value) {
  HKEY opened = nullptr;
  if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LONG result = RegSetValueExA(opened, name.c_str(), 0, REG_DWORD,
                                     reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(opened);
  return result == ERROR_SUCCESS;
}

// The wide return type keeps -1 apart from all real values: a stored 0xFFFFFFFF comes back as
// 4294967295. A missing key or value, another type, or data over 4 bytes gives -1.
long long RegistryDword(HKEY root, const std::string& key, const std::string& name) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return -1;
  DWORD value = 0, size = sizeof value, type = 0;
  const LONG result = RegQueryValueExA(opened, name.c_str(), nullptr, &type,
                                       reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(opened);
  return result == ERROR_SUCCESS && type == REG_DWORD ? static_cast<long long>(value) : -1;
}

void DeleteRegistryValue(HKEY root, const std::string& key, const std::string& name) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS) return;
  RegDeleteValueA(opened, name.c_str());
  RegCloseKey(opened);
}

// Stores the bytes exactly as given, with no NUL added and no check against the type, so a test
// can write a REG_DWORD of 2 bytes or an unterminated REG_SZ.
bool SetRegistryValue(HKEY root, const std::string& key, const std::string& name, DWORD type,
                      const std::string& bytes) {
  HKEY opened = nullptr;
  if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LONG result = RegSetValueExA(opened, name.c_str(), 0, type,
                                     reinterpret_cast<const BYTE*>(bytes.data()),
                                     static_cast<DWORD>(bytes.size()));
  RegCloseKey(opened);
  return result == ERROR_SUCCESS;
}

// Asks for the size first, then for the data. A value with no data still has exists set, with
// empty bytes; a missing one keeps REG_NONE and exists false.
RegistryValueData ReadRegistryValue(HKEY root, const std::string& key, const std::string& name) {
  RegistryValueData data{false, REG_NONE, std::string()};
  HKEY opened = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return data;
  DWORD size = 0;
  if (RegQueryValueExA(opened, name.c_str(), nullptr, &data.type, nullptr, &size) ==
      ERROR_SUCCESS) {
    data.exists = true;
    data.bytes.assign(size, '\0');
    // With a size of 0 there is nothing to fetch, and bytes has no first element to write to.
    if (size) {
      RegQueryValueExA(opened, name.c_str(), nullptr, &data.type,
                       reinterpret_cast<BYTE*>(&data.bytes[0]), &size);
    }
    data.bytes.resize(size);
  }
  RegCloseKey(opened);
  return data;
}

namespace {

const char kSessionManager[] = "System\\CurrentControlSet\\Control\\Session Manager";
const char kPendingRenames[] = "PendingFileRenameOperations";

// The list as pairs of strings (old name, new name); an empty new name is a deletion.
std::vector<std::string> PendingRenames() {
  std::vector<std::string> strings;
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, &opened) != ERROR_SUCCESS) {
    return strings;
  }
  DWORD size = 0;
  if (RegQueryValueExA(opened, kPendingRenames, nullptr, nullptr, nullptr, &size) ==
          ERROR_SUCCESS && size) {
    std::string bytes(size, '\0');
    RegQueryValueExA(opened, kPendingRenames, nullptr, nullptr,
                     reinterpret_cast<BYTE*>(&bytes[0]), &size);
    bytes.resize(size);
    // Strings end with a NUL; the list ends with an empty string after the last pair.
    size_t start = 0;
    // Empty strings are kept, since they mark deletions. The bytes "a\0\0\0" give "a", "" and "":
    // the first two are a pair, and the third is the list's end mark, which the loop below drops
    // to make the count even.
    while (start < bytes.size()) {
      size_t end = bytes.find('\0', start);
      if (end == std::string::npos) end = bytes.size();
      strings.push_back(bytes.substr(start, end - start));
      start = end + 1;
    }
    while (strings.size() % 2) strings.pop_back();
  }
  RegCloseKey(opened);
  return strings;
}

std::string WithoutPrefix(const std::string& name) {
  return name.compare(0, 4, "\\??\\") == 0 ? name.substr(4) : name;
}

}  // namespace

// Pairs with a new name are real renames and are left out.
std::vector<std::string> PendingDeletions() {
  std::vector<std::string> deletions;
  const std::vector<std::string> renames = PendingRenames();
  for (size_t i = 0; i + 1 < renames.size(); i += 2) {
    if (renames[i + 1].empty()) deletions.push_back(WithoutPrefix(renames[i]));
  }
  return deletions;
}

// Rewrites the list without the deletions whose path starts with the prefix, ignoring letter case.
// Renames stay even when their old name matches, and other programs' entries keep their order.
void ForgetPendingDeletions(const std::string& pathPrefix) {
  if (pathPrefix.empty()) return;  // would forget every other test's deletions too
  const std::vector<std::string> renames = PendingRenames();
  std::string kept;
  for (size_t i = 0; i + 1 < renames.size(); i += 2) {
    const std::string name = WithoutPrefix(renames[i]);
    if (renames[i + 1].empty() && lstrcmpiA(name.substr(0, pathPrefix.size()).c_str(),
                                            pathPrefix.c_str()) == 0) {
      continue;
    }
    // Puts back the raw name with its NT prefix; the stripped one serves only for the comparison.
    kept += renames[i] + '\0' + renames[i + 1] + '\0';
  }
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_ALL_ACCESS, &opened) !=
      ERROR_SUCCESS) {
    return;
  }
  // With no pairs left the value is removed as a whole, rather than stored as a list holding only
  // its end mark.
  if (kept.empty()) {
    RegDeleteValueA(opened, kPendingRenames);
  } else {
    // The additional NUL is the empty string that ends a REG_MULTI_SZ, after the NUL of the last
    // pair.
    kept += '\0';
    RegSetValueExA(opened, kPendingRenames, 0, REG_MULTI_SZ,
                   reinterpret_cast<const BYTE*>(kept.data()), static_cast<DWORD>(kept.size()));
  }
  RegCloseKey(opened);
}
