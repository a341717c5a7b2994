// krxInstallHelper.dll driven as the installer host drives it: loaded afresh from its file for
// every test, given a callback table that records every call in order, and checked by the host
// calls it makes and by what it leaves under HKEY_CLASSES_ROOT.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

const char ApplicationKey[] = "Applications\\Korvane.exe";
const char InstallKey[] = "Applications\\Korvane.exe\\install";

typedef INT(WINAPI* EntryFunction)(DWORD);

std::string Hex(uintptr_t value) {
  char text[16];
  wsprintfA(text, "%08lX", static_cast<unsigned long>(value));
  return text;
}

// ---- The recording host ----------------------------------------------------------------------

std::vector<std::string> Calls;              // every host call, in order
std::map<std::string, std::string> Answers;  // GetVariable's values; other names answer null
char AnswerBuffer[4096];

DWORD WINAPI RecordRegistryKey(DWORD root, const char* subKey) {
  Calls.push_back("RecordRegistryKey " + Hex(root) + " " + subKey);
  return 0;
}

const char* Answer(const char* name) {
  // Like a host that answers from one buffer: the previous answer is gone with the next call,
  // so a plug-in that keeps the pointer instead of copying reads garbage.
  memset(AnswerBuffer, 0xbd, sizeof AnswerBuffer);
  const auto found = Answers.find(name);
  if (found == Answers.end()) return nullptr;
  strcpy(AnswerBuffer, found->second.c_str());
  return AnswerBuffer;
}

const char* WINAPI GetVariable(const char* name) {
  Calls.push_back(std::string("GetVariable ") + name);
  return Answer(name);
}

// Slot 10 of a second table, to tell which table the plug-in is using.
const char* WINAPI SecondGetVariable(const char* name) {
  Calls.push_back(std::string("second GetVariable ") + name);
  return Answer(name);
}

DWORD WINAPI SetVariable(const char* name, const char* value) {
  Calls.push_back(std::string("SetVariable ") + name + " = " + value);
  return 0;
}

// The slots that the plug-in must not call.
template <int Slot>
DWORD WINAPI UnusedSlot(DWORD) {
  Calls.push_back("slot " + std::to_string(Slot));
  return 0;
}

// A host table of 16 32-bit slots: 1, 10 and 12 record their calls, every other one records
// that it was called at all.
struct HostTable {
  const void* slots[16];
};

template <size_t... Slot>
HostTable UnusedSlots(std::index_sequence<Slot...>) {
  return HostTable{{reinterpret_cast<const void*>(&UnusedSlot<Slot>)...}};
}

HostTable MakeHostTable() {
  HostTable table = UnusedSlots(std::make_index_sequence<16>());
  table.slots[1] = reinterpret_cast<const void*>(&RecordRegistryKey);
  table.slots[10] = reinterpret_cast<const void*>(&GetVariable);
  table.slots[12] = reinterpret_cast<const void*>(&SetVariable);
  return table;
}

// Calls an export with its one argument and reports how many bytes of arguments the export
// removed from the stack itself: 4 under the Windows API convention, 0 if it left them to the
// caller. The argument is pushed by hand so that the compiler cannot hide the difference.
INT CallWithStackCheck(EntryFunction function, DWORD argument, int* bytesRemoved) {
  INT result;
  DWORD leftOnStack;
  asm volatile(
      "movl %%esp, %%esi\n\t"
      "pushl %[argument]\n\t"
      "call *%[function]\n\t"
      "movl %%esi, %%ecx\n\t"
      "subl %%esp, %%ecx\n\t"
      "movl %%esi, %%esp\n\t"
      : "=a"(result), "=c"(leftOnStack)
      : [function] "r"(function), [argument] "r"(argument)
      : "edx", "esi", "memory", "cc");
  *bytesRemoved = 4 - static_cast<int>(leftOnStack);
  return result;
}

// ---- Registry -------------------------------------------------------------------------------

bool ClassesRootKeyExists(const char* subKey) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void DeleteTree(HKEY parent, const char* subKey) {
  HKEY key;
  if (RegOpenKeyExA(parent, subKey, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return;
  char child[256];
  DWORD length = sizeof child;
  // Always the first child: each one is gone before the next is asked for.
  while (RegEnumKeyExA(key, 0, child, &length, nullptr, nullptr, nullptr, nullptr) ==
         ERROR_SUCCESS) {
    DeleteTree(key, child);
    length = sizeof child;
  }
  RegCloseKey(key);
  RegDeleteKeyA(parent, subKey);
}

struct StoredValue {
  LONG status;
  DWORD type;
  std::string bytes;  // as stored, terminating NUL included
};

StoredValue ReadClassesRootValue(const char* subKey, const char* name) {
  StoredValue value{ERROR_FILE_NOT_FOUND, REG_NONE, ""};
  HKEY key;
  value.status = RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey, 0, KEY_READ, &key);
  if (value.status != ERROR_SUCCESS) return value;
  char data[1024];
  memset(data, 0xbd, sizeof data);
  DWORD size = sizeof data;
  value.status = RegQueryValueExA(key, name, nullptr, &value.type,
                                  reinterpret_cast<BYTE*>(data), &size);
  if (value.status == ERROR_SUCCESS) value.bytes.assign(data, size);
  RegCloseKey(key);
  return value;
}

// ---- The unwritable HKEY_CLASSES_ROOT ---------------------------------------------------------

// Replaces one entry of a loaded module's import address table and puts it back when destroyed.
// The module's code and exports stay exactly as shipped; only calls through that one import see
// the stand-in.
class ImportPatch {
public:
  ImportPatch(HMODULE module, const char* library, const char* function, const void* standIn)
      : slot_(FindImport(module, library, function)), original_(slot_ ? *slot_ : nullptr) {
    if (slot_) Write(standIn);
  }
  ~ImportPatch() {
    if (slot_) Write(original_);
  }
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;

  bool Applied() const { return slot_ != nullptr; }

private:
  static const void** FindImport(HMODULE module, const char* library, const char* function) {
    BYTE* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress) return nullptr;
    for (auto* descriptor =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         descriptor->Name; ++descriptor) {
      if (lstrcmpiA(reinterpret_cast<const char*>(base + descriptor->Name), library) != 0) continue;
      const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
          base + (descriptor->OriginalFirstThunk ? descriptor->OriginalFirstThunk
                                                 : descriptor->FirstThunk));
      auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
      for (; names->u1.AddressOfData; ++names, ++addresses) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const auto* byName =
            reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
          return reinterpret_cast<const void**>(&addresses->u1.Function);
        }
      }
    }
    return nullptr;
  }

  void Write(const void* target) {
    DWORD protection;
    VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
    *slot_ = target;
    VirtualProtect(slot_, sizeof *slot_, protection, &protection);
  }

  const void** slot_;  // in the module's import address table, not owned
  const void* original_;
};

// Stands in for RegCreateKeyExA as an HKEY_CLASSES_ROOT without write access answers it, and
// records the arguments it was given.
LONG WINAPI DeniedRegCreateKeyExA(HKEY root, const char* subKey, DWORD reserved, char* keyClass,
                                  DWORD options, REGSAM access, SECURITY_ATTRIBUTES* security,
                                  HKEY* result, DWORD* disposition) {
  Calls.push_back("RegCreateKeyExA " + Hex(reinterpret_cast<uintptr_t>(root)) + " " + subKey +
                  " reserved " + std::to_string(reserved) + " class " +
                  (keyClass ? "'" + std::string(keyClass) + "'" : "null") + " options " +
                  std::to_string(options) + " access " + Hex(access) +
                  (security ? " security" : "") + (result ? "" : " no result") +
                  (disposition ? " disposition" : ""));
  return ERROR_ACCESS_DENIED;
}

// ---- The fixture ----------------------------------------------------------------------------

// The plug-in's file as Wine sees it: Wine maps the Linux root as drive Z:.
std::string PluginPath() {
  std::string path = "Z:" + std::string(KRX_PLUGIN_FILE);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

class Plugin : public testing::Test {
protected:
  void SetUp() override {
    applicationsExisted_ = ClassesRootKeyExists("Applications");
    DeleteTree(HKEY_CLASSES_ROOT, ApplicationKey);
    Calls.clear();
    Answers.clear();
    // Loaded afresh for every test: its state must be the one at load.
    module_ = LoadLibraryA(PluginPath().c_str());
    ASSERT_NE(module_, nullptr) << PluginPath() << ": error " << GetLastError();
    advancedEntry_ = Export("AdvancedEntry");
    entryPoint3_ = Export("EntryPoint3");
    entryPoint11_ = Export("EntryPoint11");
    ASSERT_TRUE(advancedEntry_ && entryPoint3_ && entryPoint11_);
  }

  void TearDown() override {
    if (module_) FreeLibrary(module_);
    DeleteTree(HKEY_CLASSES_ROOT, ApplicationKey);
    if (!applicationsExisted_) DeleteTree(HKEY_CLASSES_ROOT, "Applications");
  }

  EntryFunction Export(const char* name) const {
    // Through void*: FARPROC's type says nothing about the export's real parameters.
    return reinterpret_cast<EntryFunction>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

  // Every export is called through here, so every call also checks the calling convention.
  INT Call(EntryFunction function, DWORD argument) {
    int bytesRemoved = 0;
    const INT result = CallWithStackCheck(function, argument, &bytesRemoved);
    EXPECT_EQ(bytesRemoved, 4) << "the export must remove its argument from the stack";
    return result;
  }

  INT AdvancedEntry(const HostTable* table) {
    return Call(advancedEntry_, static_cast<DWORD>(reinterpret_cast<uintptr_t>(table)));
  }
  INT EntryPoint3() { return Call(entryPoint3_, 0x12345678); }
  INT EntryPoint11() { return Call(entryPoint11_, 0x12345678); }

  // Hands the plug-in the host table with the given answer for "<IsAdmin>" (null: no answer)
  // and forgets the calls made so far.
  void Bind(const char* isAdmin) {
    if (isAdmin) Answers["<IsAdmin>"] = isAdmin;
    else Answers.erase("<IsAdmin>");
    Calls.clear();
    ASSERT_EQ(AdvancedEntry(&table_), 1);
    ASSERT_EQ(Calls, std::vector<std::string>{"GetVariable <IsAdmin>"});
    Calls.clear();
  }

  HMODULE module_ = nullptr;
  EntryFunction advancedEntry_ = nullptr;
  EntryFunction entryPoint3_ = nullptr;
  EntryFunction entryPoint11_ = nullptr;
  HostTable table_ = MakeHostTable();
  bool applicationsExisted_ = false;
};

typedef std::vector<std::string> CallList;

// ---- Tests ----------------------------------------------------------------------------------

TEST_F(Plugin, ExportsAreFoundByNameAndByOrdinal) {
  EXPECT_EQ(GetModuleHandleA("krxInstallHelper.dll"), module_);
  const std::pair<const char*, WORD> exports[] = {
      {"EntryPoint11", 1}, {"EntryPoint3", 2}, {"AdvancedEntry", 3}};
  for (const auto& e : exports) {
    SCOPED_TRACE(e.first);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module_, MAKEINTRESOURCEA(e.second))),
              reinterpret_cast<void*>(Export(e.first)));
  }
  EXPECT_EQ(GetProcAddress(module_, "AdvancedEntry@4"), nullptr);
  EXPECT_EQ(GetProcAddress(module_, "_AdvancedEntry@4"), nullptr);
}

TEST_F(Plugin, AdministratorRegistersTheApplicationAndReportsEveryKey) {
  Bind("1");
  Answers["<InstallDir>"] = "<Drive>\\A";  // a token inside an answer is expanded in turn
  Answers["<Drive>"] = "C:";
  Answers["<AppVersion2>"] = "2.5";
  Answers["<UninstallerName>"] = "C:\\A\\uninstall.exe";

  EXPECT_EQ(EntryPoint3(), 1);
  EXPECT_EQ(Calls, CallList{});

  EXPECT_EQ(EntryPoint11(), 1);
  const std::string appReport = std::string("RecordRegistryKey 80000000 ") + ApplicationKey;
  const std::string installReport = std::string("RecordRegistryKey 80000000 ") + InstallKey;
  EXPECT_EQ(Calls, (CallList{appReport, "GetVariable <InstallDir>", "GetVariable <Drive>",
                             installReport, "GetVariable <AppVersion2>", installReport,
                             "GetVariable <UninstallerName>", installReport}));

  const struct {
    const char* key;
    const char* name;
    std::string bytes;
  } values[] = {
      {ApplicationKey, "", std::string("", 1)},  // empty default value: the NUL alone
      {InstallKey, "Directory", std::string("C:\\A", 5)},
      {InstallKey, "Version", std::string("2.5", 4)},
      {InstallKey, "Uninstaller", std::string("C:\\A\\uninstall.exe", 19)},
  };
  for (const auto& v : values) {
    SCOPED_TRACE(std::string(v.key) + " / '" + v.name + "'");
    const StoredValue stored = ReadClassesRootValue(v.key, v.name);
    ASSERT_EQ(stored.status, ERROR_SUCCESS);
    EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(stored.bytes, v.bytes);
  }
}

TEST_F(Plugin, AnyOtherIsAdminAnswerRedirectsTheInstallDirectory) {
  // Only the exact one-character text "1" makes an administrator; no answer at all counts as
  // "not an administrator" too.
  const char* const answers[] = {"0", "01", "1 ", " 1", "true", "", nullptr};
  Answers["<InstallDir2>"] = "D:\\Users\\Apps";
  for (const char* isAdmin : answers) {
    SCOPED_TRACE(isAdmin ? std::string("'") + isAdmin + "'" : "no answer");
    Bind(isAdmin);
    EXPECT_EQ(EntryPoint11(), 1);
    EXPECT_EQ(Calls, CallList{});
    EXPECT_FALSE(ClassesRootKeyExists(ApplicationKey));

    EXPECT_EQ(EntryPoint3(), 1);
    EXPECT_EQ(Calls, (CallList{"GetVariable <InstallDir2>",
                               "SetVariable <InstallDir> = D:\\Users\\Apps"}));
    Calls.clear();
  }
}

TEST_F(Plugin, InstallDirectoryExpansion) {
  const struct {
    const char* installDir2;  // null: no answer
    std::map<std::string, std::string> more;
    CallList queries;  // after the one for "<InstallDir2>"
    const char* expanded;
  } cases[] = {
      {"C:\\Apps", {}, {}, "C:\\Apps"},
      {"C:\\Apps\\<Sub>", {{"<Sub>", "x"}}, {"<Sub>"}, "C:\\Apps\\x"},
      {"a<b", {}, {}, "a<b"},  // no ">" after the "<": left as it is
      {"x>y<a>z", {{"<a>", "A"}}, {"<a>"}, "x>yAz"},
      {"<>", {{"<>", "E"}}, {"<>"}, "E"},
      {"<a<b>c>", {{"<a<b>", "Q"}}, {"<a<b>"}, "Qc>"},  // a second "<" is part of the name
      {"<1><2>", {{"<1>", "<2>-"}, {"<2>", "two"}}, {"<1>", "<2>", "<2>"}, "two-two"},
      {"[<unset>]", {}, {"<unset>"}, "[]"},  // a null answer inserts nothing
      {nullptr, {}, {}, ""},
  };
  Bind("0");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.installDir2 ? c.installDir2 : "no answer");
    Answers = c.more;
    if (c.installDir2) Answers["<InstallDir2>"] = c.installDir2;
    CallList expected{"GetVariable <InstallDir2>"};
    for (const std::string& name : c.queries) expected.push_back("GetVariable " + name);
    expected.push_back(std::string("SetVariable <InstallDir> = ") + c.expanded);

    EXPECT_EQ(EntryPoint3(), 1);
    EXPECT_EQ(Calls, expected);
    Calls.clear();
  }
}

TEST_F(Plugin, ValuesThatReferToThemselvesStopAfterAThousandReplacements) {
  // After 1000 replacements the text is returned as it stands, its tokens unexpanded.
  const struct {
    std::map<std::string, std::string> answers;
    std::string expanded;
  } cases[] = {
      {{{"<InstallDir2>", "<A>"}, {"<A>", "x<A>"}}, std::string(999, 'x') + "<A>"},
      {{{"<InstallDir2>", "<A>"}, {"<A>", "<B>"}, {"<B>", "<A>"}}, "<B>"},
  };
  Bind("0");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expanded.substr(c.expanded.size() - 3));
    Answers = c.answers;
    EXPECT_EQ(EntryPoint3(), 1);
    ASSERT_EQ(Calls.size(), 1001u);
    EXPECT_EQ(Calls.back(), "SetVariable <InstallDir> = " + c.expanded);
    Calls.clear();
  }
}

// Wine's registry has no access control, so an HKEY_CLASSES_ROOT that refuses writes cannot be
// made for real. The plug-in's import of RegCreateKeyExA, the call that fails then, is swapped
// for a stand-in that answers ERROR_ACCESS_DENIED; the plug-in itself is the shipped file, and
// every other registry call stays real.
TEST_F(Plugin, UnwritableClassesRootReportsNothingAndWritesNothing) {
  Bind("1");
  Answers["<InstallDir>"] = "C:\\A";
  Answers["<AppVersion2>"] = "2.5";
  Answers["<UninstallerName>"] = "u.exe";
  const std::string denied = "RegCreateKeyExA 80000000 ";
  const std::string arguments =
      " reserved 0 class '' options 0 access 0002001F disposition";
  {
    ImportPatch patch(module_, "ADVAPI32.dll", "RegCreateKeyExA",
                      reinterpret_cast<const void*>(&DeniedRegCreateKeyExA));
    ASSERT_TRUE(patch.Applied());
    EXPECT_EQ(EntryPoint11(), 1);
  }
  EXPECT_EQ(Calls, (CallList{denied + ApplicationKey + arguments, "GetVariable <InstallDir>",
                             denied + InstallKey + arguments, "GetVariable <AppVersion2>",
                             denied + InstallKey + arguments, "GetVariable <UninstallerName>",
                             denied + InstallKey + arguments}));
  EXPECT_FALSE(ClassesRootKeyExists(ApplicationKey));
}

TEST_F(Plugin, WithoutATableTheEntryPointsDoNothing) {
  // Freshly loaded: no table yet, whatever earlier tests gave the plug-in before it was unloaded.
  EXPECT_EQ(EntryPoint3(), 1);
  EXPECT_EQ(EntryPoint11(), 1);
  EXPECT_EQ(Calls, CallList{});
  EXPECT_FALSE(ClassesRootKeyExists(ApplicationKey));

  // A null table unbinds an administrator's plug-in.
  Bind("1");
  EXPECT_EQ(AdvancedEntry(nullptr), 1);
  EXPECT_EQ(EntryPoint3(), 1);
  EXPECT_EQ(EntryPoint11(), 1);
  EXPECT_EQ(Calls, CallList{});
  EXPECT_FALSE(ClassesRootKeyExists(ApplicationKey));
}

TEST_F(Plugin, LaterAdvancedEntryReplacesTheTableAndTheFlag) {
  Bind("1");
  HostTable second = MakeHostTable();
  second.slots[10] = reinterpret_cast<const void*>(&SecondGetVariable);
  Answers["<IsAdmin>"] = "0";
  Answers["<InstallDir2>"] = "D:\\Apps";

  EXPECT_EQ(AdvancedEntry(&second), 1);
  EXPECT_EQ(EntryPoint11(), 1);
  EXPECT_EQ(EntryPoint3(), 1);
  EXPECT_EQ(Calls, (CallList{"second GetVariable <IsAdmin>", "second GetVariable <InstallDir2>",
                             "SetVariable <InstallDir> = D:\\Apps"}));
  EXPECT_FALSE(ClassesRootKeyExists(ApplicationKey));
}

}  // namespace
