// The plug-in's three exports and what they do through the host's table.
//
// The host calls AdvancedEntry first with its table, then EntryPoint3 and EntryPoint11 at points
// of the installation that it chooses. For a user who is not an administrator the install
// directory is redirected to "<InstallDir2>"; for an administrator the installed application is
// registered under HKEY_CLASSES_ROOT, and every key is reported to the host, which records it
// so that the uninstallation removes it again.
//
// No code of the plug-in runs at load or unload: the library has no entry point and its state
// is two zero-initialised fields.
#include <windows.h>

#include "foundation/byte_string.h"
#include "foundation/handle_owners.h"
#include "host_callbacks.h"

namespace {

// Set only by AdvancedEntry. StoredHost is non-null whenever UserIsAdministrator is true.
HostCallbacks* StoredHost;  // the host's table, not owned; null until a table is given
bool UserIsAdministrator;

const DWORD ClassesRootValue = 0x80000000;  // HKEY_CLASSES_ROOT as the host records roots
const char ApplicationKey[] = "Applications\\Korvane.exe";
const char InstallKey[] = "Applications\\Korvane.exe\\install";

// A value that contains its own token, or tokens that refer to each other, would otherwise be
// expanded forever. Real values need a handful of replacements; after this many the text is
// returned as it stands, the tokens still in it unexpanded.
const int MaxReplacements = 1000;

// Replaces every token ("<", the characters up to the next ">", and that ">") by the host's
// value of it. The scan restarts at the beginning after each replacement, so tokens inside a
// value are expanded in turn; a "<" with no ">" after it stays as it is.
ByteString ExpandVariables(const char* text) {
  ByteString result(text);
  ByteString token;
  for (int replaced = 0; replaced < MaxReplacements; ++replaced) {
    const int32_t open = result.FindByte('<', 0);
    if (open < 0) break;
    const int32_t close = result.FindByte('>', open + 1);
    if (close < 0) break;
    const uint32_t tokenLength = close - open + 1;
    token.AssignBytes(result.Data() + open, tokenLength);
    result.Erase(open, tokenLength);
    // The host's text is valid only now: copied at once. A null answer inserts nothing.
    result.InsertText(StoredHost->GetVariable(token.CStr()), open, 0);
  }
  return result;
}

// Creates or opens the key below HKEY_CLASSES_ROOT, reports it, and writes data as a string
// value (an empty name: the key's default value). A key that cannot be created is skipped
// without a report; a failed write is ignored.
void WriteClassesRootString(const char* subKey, const char* valueName, ByteString& data) {
  char noClass[] = "";
  HKEY created;
  DWORD disposition;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, subKey, 0, noClass, REG_OPTION_NON_VOLATILE,
                      KEY_READ | KEY_WRITE, nullptr, &created, &disposition) != ERROR_SUCCESS) {
    return;
  }
  const KeyOwner key(created);
  StoredHost->RecordRegistryKey(ClassesRootValue, subKey);
  // The size counts the terminating NUL, so empty data is a one-byte value.
  RegSetValueExA(key.Get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.CStr()),
                 data.Length() + 1);
}

// Each value is expanded just before its own key is written, so the host sees its queries and
// the reports interleaved.
void WriteExpandedInstallValue(const char* valueName, const char* variable) {
  ByteString value = ExpandVariables(variable);
  WriteClassesRootString(InstallKey, valueName, value);
}

bool IsExactlyOne(const char* answer) { return answer && answer[0] == '1' && answer[1] == '\0'; }

}  // namespace

// Stores the host's table and asks it whether the user is an administrator. A null table
// unbinds the plug-in: the flag is cleared and the other entry points do nothing until a table
// is given again. A null answer counts as "not an administrator".
extern "C" INT WINAPI AdvancedEntry(HostCallbacks* host) {
  StoredHost = host;
  UserIsAdministrator = host && IsExactlyOne(host->GetVariable("<IsAdmin>"));
  return 1;
}

// For a user who is not an administrator: "<InstallDir>" becomes the value of "<InstallDir2>".
// Before any table was given there is no host to ask, and nothing happens.
extern "C" INT WINAPI EntryPoint3(DWORD) {
  if (StoredHost && !UserIsAdministrator) {
    ByteString directory = ExpandVariables("<InstallDir2>");
    StoredHost->SetVariable("<InstallDir>", directory.CStr());
  }
  return 1;
}

// For an administrator: registers the installed application under HKEY_CLASSES_ROOT.
extern "C" INT WINAPI EntryPoint11(DWORD) {
  if (UserIsAdministrator) {
    ByteString empty;
    WriteClassesRootString(ApplicationKey, "", empty);
    WriteExpandedInstallValue("Directory", "<InstallDir>");
    WriteExpandedInstallValue("Version", "<AppVersion2>");
    WriteExpandedInstallValue("Uninstaller", "<UninstallerName>");
  }
  return 1;
}
