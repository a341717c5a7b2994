// The benchmarks' plain loop: the Win32 calls that an uninstallation makes, straight from a list
// of operations worked out beforehand, with nothing around them. It also lays out the registry
// state that a run removes.
//
//   plain_loop run LIST     carries out the operations of LIST, and writes to LIST.times the
//                           time taken by each kind of operation: "op count seconds" lines
//   plain_loop setup LIST   creates the keys, values and shared counts of LIST
//   plain_loop hold LIST    holds every file of the F lines of LIST open, shared with nobody,
//                           until LIST.stop exists (LIST.held tells that they are open)
//
// A list is read whole before the first call; every line is one operation, its fields separated
// by TABs:
//   F path           GetFileAttributesA, SetFileAttributesA without read-only, DeleteFileA
//   D path           the same with RemoveDirectoryA
//   M path           MoveFileExA for deletion at restart
//   H path           asks the Restart Manager (where the system has one) who holds the file
//   S path           the shared count of path (SharedDLLs is opened at the first S): a count of 2
//                    or more is lowered; else the file is looked at, deleted, and its count deleted
//   R 0-3            the root that the next O opens below (HKCR, HKCU, HKLM, HKU)
//   O name           opens name below the key on top of the stack and pushes it
//   C                closes the key on top (the check's walk)
//   V name           deletes the value name of the key on top
//   X name           looks for a subkey and a value of the key on top, closes it, deletes it
//   Y                looks for a subkey and a value of the key on top and closes it (a key
//                    that stays)
//   setup: K root path   creates the key;  W root path name   writes a text value;
//          N path count  writes the shared count of path
#include <windows.h>

#include <restartmanager.h>

namespace {

HKEY const kRoots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS};
const char kSharedDlls[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

char* ReadWhole(const char* path) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  const DWORD size = GetFileSize(file, nullptr);
  char* text = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, size + 1));
  DWORD read = 0;
  if (!text || !ReadFile(file, text, size, &read, nullptr)) read = 0;
  CloseHandle(file);
  if (text) text[read] = 0;
  return text;
}

// Splits the text into lines and their fields in place; fields[i][0..3] of line i.
struct Line {
  char op;
  char* field[3];
};

Line* ParseLines(char* text, int* count) {
  int lines = 0;
  for (char* p = text; *p; ++p) lines += *p == '\n';
  Line* result = static_cast<Line*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY,
                                              sizeof(Line) * (lines + 1)));
  int n = 0;
  char* p = text;
  while (*p) {
    char* end = p;
    while (*end && *end != '\n') ++end;
    const bool more = *end != 0;
    *end = 0;
    if (end > p && end[-1] == '\r') end[-1] = 0;
    if (*p) {
      Line& line = result[n++];
      line.op = *p;
      char* field = p + 1;
      for (int f = 0; f < 3 && *field == '\t'; ++f) {
        *field++ = 0;
        line.field[f] = field;
        while (*field && *field != '\t') ++field;
      }
    }
    p = more ? end + 1 : end;
  }
  *count = n;
  return result;
}

DWORD Number(const char* text) {
  DWORD value = 0;
  while (*text >= '0' && *text <= '9') value = value * 10 + static_cast<DWORD>(*text++ - '0');
  return value;
}

// The attributes are written only where the read-only one is set, as the uninstaller does.
void ClearReadOnly(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetFileAttributesA(path, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
}

// The Restart Manager's answer to who holds a file, as the uninstaller asks for a file in use.
typedef DWORD(WINAPI* StartSession)(DWORD*, DWORD, WCHAR*);
typedef DWORD(WINAPI* RegisterResources)(DWORD, UINT, LPCWSTR*, UINT, RM_UNIQUE_PROCESS*, UINT,
                                         LPCWSTR*);
typedef DWORD(WINAPI* GetList)(DWORD, UINT*, UINT*, RM_PROCESS_INFO*, DWORD*);
typedef DWORD(WINAPI* EndSession)(DWORD);

template <typename Function>
Function Find(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

void AskHolders(const char* path) {
  static HMODULE library = LoadLibraryA("rstrtmgr.dll");
  if (!library) return;
  const auto start = Find<StartSession>(library, "RmStartSession");
  const auto add = Find<RegisterResources>(library, "RmRegisterResources");
  const auto list = Find<GetList>(library, "RmGetList");
  const auto end = Find<EndSession>(library, "RmEndSession");
  if (!start || !add || !list || !end) return;
  WCHAR wide[MAX_PATH + 1];
  MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH + 1);
  DWORD session = 0;
  WCHAR key[CCH_RM_SESSION_KEY + 1] = {0};
  if (start(&session, 0, key) != ERROR_SUCCESS) return;
  LPCWSTR files[1] = {wide};
  RM_PROCESS_INFO holders[4];
  UINT needed = 0;
  UINT count = 4;
  DWORD reasons = 0;
  if (add(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS) {
    list(session, &needed, &count, holders, &reasons);
  }
  end(session);
}

double Seconds() {
  static LARGE_INTEGER frequency = {};
  if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The time of each kind of operation, by its letter.
struct OperationTimes {
  double seconds[128];
  int count[128];
};

void WriteTimes(const OperationTimes& times, const char* list) {
  char path[MAX_PATH];
  wsprintfA(path, "%s.times", list);
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  for (int op = 'A'; op <= 'Z'; ++op) {
    if (!times.count[op]) continue;
    char text[64];
    // No floating point in wsprintf: the time in nanoseconds.
    const int length = wsprintfA(text, "%c %d %lu\n", op, times.count[op],
                                 static_cast<unsigned long>(times.seconds[op] * 1e9));
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
  }
  CloseHandle(file);
}

int Run(const Line* lines, int count, OperationTimes& times) {
  HKEY shared = nullptr;
  HKEY stack[600];
  int top = 0;
  char name[260];
  double before = Seconds();
  for (int i = 0; i < count; ++i) {
    const Line& line = lines[i];
    if (i != 0) {
      const double now = Seconds();
      times.seconds[lines[i - 1].op & 127] += now - before;
      ++times.count[lines[i - 1].op & 127];
      before = now;
    }
    switch (line.op) {
      case 'F':
        ClearReadOnly(line.field[0]);
        DeleteFileA(line.field[0]);
        break;
      case 'D':
        ClearReadOnly(line.field[0]);
        RemoveDirectoryA(line.field[0]);
        break;
      case 'M':
        MoveFileExA(line.field[0], nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        break;
      case 'S': {
        if (!shared) {
          RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0, KEY_READ | KEY_WRITE, &shared);
        }
        DWORD value = 0;
        DWORD type = 0;
        DWORD size = sizeof value;
        RegQueryValueExA(shared, line.field[0], nullptr, &type, reinterpret_cast<BYTE*>(&value),
                         &size);
        if (value >= 2) {
          --value;
          RegSetValueExA(shared, line.field[0], 0, REG_DWORD, reinterpret_cast<BYTE*>(&value),
                         sizeof value);
        } else {
          GetFileAttributesA(line.field[0]);
          ClearReadOnly(line.field[0]);
          DeleteFileA(line.field[0]);
          RegDeleteValueA(shared, line.field[0]);
        }
        break;
      }
      case 'R':
        top = 0;
        stack[0] = kRoots[Number(line.field[0]) & 3];
        break;
      case 'O': {
        HKEY key = nullptr;
        RegOpenKeyExA(stack[top], line.field[0], 0, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY,
                      &key);
        stack[++top] = key;
        break;
      }
      case 'C':
        RegCloseKey(stack[top--]);
        break;
      case 'V':
        RegDeleteValueA(stack[top], line.field[0]);
        break;
      case 'X':
      case 'Y': {
        DWORD size = sizeof name;
        RegEnumKeyExA(stack[top], 0, name, &size, nullptr, nullptr, nullptr, nullptr);
        size = sizeof name;
        RegEnumValueA(stack[top], 0, name, &size, nullptr, nullptr, nullptr, nullptr);
        RegCloseKey(stack[top--]);
        if (line.op == 'X') RegDeleteKeyA(stack[top], line.field[0]);
        break;
      }
      case 'H':
        AskHolders(line.field[0]);
        break;
      default:
        break;
    }
  }
  if (count != 0) {
    times.seconds[lines[count - 1].op & 127] += Seconds() - before;
    ++times.count[lines[count - 1].op & 127];
  }
  if (shared) RegCloseKey(shared);
  return 0;
}

int Setup(const Line* lines, int count) {
  HKEY shared = nullptr;
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &shared,
                  nullptr);
  for (int i = 0; i < count; ++i) {
    const Line& line = lines[i];
    if (line.op == 'K' || line.op == 'W') {
      HKEY key = nullptr;
      if (RegCreateKeyExA(kRoots[Number(line.field[0]) & 3], line.field[1], 0, nullptr, 0,
                          KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return 2;
      }
      if (line.op == 'W') {
        RegSetValueExA(key, line.field[2], 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
      }
      RegCloseKey(key);
    } else if (line.op == 'N') {
      const DWORD value = Number(line.field[1]);
      RegSetValueExA(shared, line.field[0], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                     sizeof value);
    }
  }
  RegCloseKey(shared);
  // Earlier runs' deletions of the uninstaller at restart would pile up here.
  HKEY session = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_ALL_ACCESS, &session) == ERROR_SUCCESS) {
    RegDeleteValueA(session, "PendingFileRenameOperations");
    RegCloseKey(session);
  }
  return 0;
}

// Files held by a running program: every F line's file, until the stop file appears.
int Hold(const Line* lines, int count, const char* list) {
  char marker[MAX_PATH];
  for (int i = 0; i < count; ++i) {
    if (lines[i].op == 'F') {
      CreateFileA(lines[i].field[0], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    }
  }
  wsprintfA(marker, "%s.held", list);
  CloseHandle(CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  wsprintfA(marker, "%s.stop", list);
  while (GetFileAttributesA(marker) == INVALID_FILE_ATTRIBUTES) Sleep(20);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  char* text = ReadWhole(argv[2]);
  if (!text) return 3;
  int count = 0;
  const Line* lines = ParseLines(text, &count);
  if (lstrcmpA(argv[1], "run") == 0) {
    static OperationTimes times;
    const int result = Run(lines, count, times);
    WriteTimes(times, argv[2]);
    return result;
  }
  if (lstrcmpA(argv[1], "setup") == 0) return Setup(lines, count);
  if (lstrcmpA(argv[1], "hold") == 0) return Hold(lines, count, argv[2]);
  return 2;
}
