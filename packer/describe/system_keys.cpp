#include "describe/system_keys.h"

#include "describe/ascii_case.h"

namespace {

// Below HKEY_CLASSES_ROOT, and below Software\Classes of HKEY_LOCAL_MACHINE and
// HKEY_CURRENT_USER.
const char* const kClassesKeys[] = {
    "*", "*\\shell", "*\\shellex", "*\\shellex\\ContextMenuHandlers",
    "*\\shellex\\PropertySheetHandlers", "AllFilesystemObjects", "AllFilesystemObjects\\shellex",
    "AppID", "Applications", "CLSID", "Directory", "Directory\\shell", "Directory\\shellex",
    "Directory\\shellex\\ContextMenuHandlers", "Directory\\Background",
    "Directory\\Background\\shell", "Directory\\Background\\shellex", "Drive", "Drive\\shell",
    "Drive\\shellex", "Folder", "Folder\\shell", "Folder\\shellex", "Interface", "MIME",
    "MIME\\Database", "MIME\\Database\\Content Type", "SystemFileAssociations", "TypeLib",
};

// Below HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER (and a user's key below HKEY_USERS).
const char* const kSoftwareKeys[] = {
    "Software", "Software\\Classes", "Software\\Microsoft", "Software\\Microsoft\\Windows",
    "Software\\Microsoft\\Windows\\CurrentVersion",
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ShellExecuteHooks",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx",
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunServices",
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce",
    "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved",
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    "Software\\Microsoft\\Windows NT", "Software\\Microsoft\\Windows NT\\CurrentVersion",
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", "Software\\Policies",
};

const char* const kUserKeys[] = {"Control Panel", "Control Panel\\Desktop", "Environment"};

const char* const kMachineKeys[] = {
    "System", "System\\CurrentControlSet", "System\\CurrentControlSet\\Control",
    "System\\CurrentControlSet\\Control\\Session Manager",
    "System\\CurrentControlSet\\Control\\Session Manager\\Environment",
    "System\\CurrentControlSet\\Services",
};

std::string Joined(const std::vector<std::string>& path, size_t from) {
  std::string joined;
  for (size_t i = from; i < path.size(); ++i) joined += (i > from ? "\\" : "") + path[i];
  return AsciiLowercase(joined);
}

template <size_t N>
bool Listed(const char* const (&keys)[N], const std::string& lowercase) {
  for (const char* key : keys) {
    if (AsciiLowercase(key) == lowercase) return true;
  }
  return false;
}

// A key below HKEY_CURRENT_USER or a user's key: from `from` on.
bool IsUserOrMachineKey(bool machine, const std::vector<std::string>& path, size_t from) {
  const std::string key = Joined(path, from);
  if (Listed(kSoftwareKeys, key)) return true;
  if (machine ? Listed(kMachineKeys, key) : Listed(kUserKeys, key)) return true;
  const size_t classes = from + 2;
  return path.size() > classes && Joined(path, from).rfind("software\\classes\\", 0) == 0 &&
         Listed(kClassesKeys, Joined(path, classes));
}

}  // namespace

bool IsSystemKey(RegistryRoot root, const std::vector<std::string>& path) {
  switch (root) {
    case ClassesRoot:
      return Listed(kClassesKeys, Joined(path, 0));
    case CurrentUser:
      return IsUserOrMachineKey(false, path, 0);
    case LocalMachine:
      return IsUserOrMachineKey(true, path, 0);
    case Users:
      // A user's own key (.DEFAULT, S-1-5-21-...) is the system's, and so is what it shares.
      return path.size() == 1 || (path.size() > 1 && IsUserOrMachineKey(false, path, 1));
    default:
      return false;
  }
}
