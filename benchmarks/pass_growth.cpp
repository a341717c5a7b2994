// How the removal passes grow with the number of items in the cases that lean on the passes'
// own lists and files rather than on the system: files that all stay, deletions at restart
// through wininit.ini, one key with many values, and the Details text of everything that stayed.
// Each case runs the passes in this process (RunRemovalPasses, as a run does) at scales 1, 2 and
// 4 over a state laid out before it, untimed, and prints the time per item next to that of a
// plain loop of the system calls where the case has one. Started by benchmarks/pass_growth.sh.
//
//   pass_growth FOLDER [--scales 1 2 4] [--windows98] [--only stay|values]
//
// The key's values count 25,000 times the scale: deleting a value costs Wine's registry time in
// proportion to the values left, so that a plain loop over 400,000 of them would take minutes.
//
// --windows98: the process reports Windows 98 (the script names it in Wine's AppDefaults) and
// the delayed move is refused, so that deletions at restart go to wininit.ini in FOLDER.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "engine/details_dialog.h"
#include "engine/removal_sequence.h"
#include "engine/removal_state.h"
#include "engine/changes.h"
#include "engine/restart_deletion.h"
#include "engine/run_state.h"

namespace {

std::string Folder;

double Now() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

BOOL WINAPI RefuseMove(const char*) { return FALSE; }
UINT WINAPI ScratchWindows(LPSTR buffer, UINT size) {
  lstrcpynA(buffer, Folder.c_str(), static_cast<int>(size));
  return static_cast<UINT>(Folder.size());
}

void ResetRun(RunState& run) {
  FilesNotRemoved.Assign("");
  DirectoriesNotRemoved.Assign("");
  KeysNotRemoved.Assign("");
  RestartNeeded = false;
  run.instance = GetModuleHandleA(nullptr);
  run.silent = true;
  run.noRemoveSelf = true;
  run.window = nullptr;
  // The passes move the uninstaller out of the way: a stand-in file each time.
  const std::string own = Folder + "\\own.exe";
  HANDLE file = CreateFileA(own.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(file);
  run.ownPath.Assign(own.c_str());
  for (ByteString* section : {&run.sections.shared, &run.sections.backups, &run.sections.files,
                              &run.sections.directories, &run.sections.registry}) {
    section->Assign("");
  }
}

void SetSection(ByteString& section, const std::string& bytes) {
  section.AssignBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

void Report(const char* what, int items, double seconds, double plainSeconds) {
  printf("%-34s %7d items: %8.1f ms, %6.2f us per item", what, items, seconds * 1000,
         seconds * 1e6 / items);
  if (plainSeconds > 0) {
    printf("; plain loop %6.2f us per item, ratio %.2f", plainSeconds * 1e6 / items,
           seconds / plainSeconds);
  }
  printf("\n");
  fflush(stdout);
}

// Paths that the system refuses by their name: every file stays and is listed.
void FilesThatStay(int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%s\\stays\\file %06d <kept>.dat", Folder.c_str(), i);
    paths.push_back(path);
  }
  RunState run;
  ResetRun(run);
  SetSection(run.sections.files, Lines(paths));
  double start = Now();
  RunRemovalPasses(run);
  const double passes = Now() - start;
  start = Now();
  for (const std::string& path : paths) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(path.c_str(), attributes);
    DeleteFileA(path.c_str());
  }
  Report("files that all stay", count, passes, Now() - start);

  ByteString text;
  start = Now();
  BuildDetailsText(text);
  Report("Details text of the files", count, Now() - start, 0);
}

// Files in use (held open by this process), each scheduled for deletion at restart. Ten to a
// folder: the system finds a short name by reading the file's folder.
void DeletionsAtRestart(int count) {
  const std::string ini = Folder + "\\wininit.ini";
  DeleteFileA(ini.c_str());
  std::vector<std::string> paths;
  std::vector<HANDLE> held;
  for (int i = 0; i < count; ++i) {
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%s\\in use %04d", Folder.c_str(), i / 10);
    if (i % 10 == 0) CreateDirectoryA(path, nullptr);
    snprintf(path, sizeof path, "%s\\in use %04d\\held file %06d.dll", Folder.c_str(), i / 10, i);
    paths.push_back(path);
    held.push_back(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  }
  RunState run;
  ResetRun(run);
  SetSection(run.sections.files, Lines(paths));
  double start = Now();
  RunRemovalPasses(run);
  const double passes = Now() - start;
  // The system calls of each entry without the file's edit: the delete that fails, the version,
  // the short path.
  start = Now();
  for (const std::string& path : paths) {
    GetFileAttributesA(path.c_str());
    DeleteFileA(path.c_str());
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    char shortPath[MAX_PATH];
    GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
  }
  const double plain = Now() - start;
  for (HANDLE h : held) CloseHandle(h);
  for (const std::string& path : paths) DeleteFileA(path.c_str());
  Report(RestartNeeded ? "deletions at restart" : "deletions at restart (NOT SCHEDULED)", count,
         passes, plain);
}

void PutNumber(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}

// One key under HKCU with count values, all recorded for deletion.
void KeyWithManyValues(int count) {
  const char kKey[] = "Software\\Velmar Growth";
  HKEY key = nullptr;
  RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  std::string section(8, '\0');  // HKEY_CLASSES_ROOT: nothing
  PutNumber(section, 0);         // HKEY_CURRENT_USER: no values, one subkey
  PutNumber(section, 1);
  PutNumber(section, 1);  // removed when no subkey is left
  section += std::string(kKey) + '\0';
  PutNumber(section, static_cast<uint32_t>(count));
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char name[32];
    snprintf(name, sizeof name, "Value %06d", i);
    names.push_back(name);
    section += std::string(name) + '\0';
    PutNumber(section, 1);
  }
  PutNumber(section, 0);
  section += std::string(16, '\0');  // HKEY_LOCAL_MACHINE and HKEY_USERS: nothing

  for (int round = 0; round < 2; ++round) {
    if (!key) RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr);
    for (const std::string& name : names) {
      RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
    }
    if (round == 0) {
      RunState run;
      ResetRun(run);
      SetSection(run.sections.registry, section);
      RegCloseKey(key);
      key = nullptr;
      const double start = Now();
      RunRemovalPasses(run);
      const double passes = Now() - start;
      Report("one key with many values", count, passes, 0);
    } else {
      const double start = Now();
      for (const std::string& name : names) RegDeleteValueA(key, name.c_str());
      RegCloseKey(key);
      RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
      key = nullptr;
      Report("  plain loop of RegDeleteValueA", count, Now() - start, 0);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  Folder = argv[1];
  std::vector<double> scales;
  bool windows98 = false;
  const char* only = "";
  for (int i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--windows98") == 0) {
      windows98 = true;
    } else if (strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else if (strcmp(argv[i], "--scales") != 0) {
      scales.push_back(atof(argv[i]));
    }
  }
  if (scales.empty()) scales = {1, 2, 4};
  CreateDirectoryA(Folder.c_str(), nullptr);
  CreateDirectoryA((Folder + "\\stays").c_str(), nullptr);
  WindowsDirectorySource = ScratchWindows;
  if (windows98) {
    SystemChanges.scheduleAtRestart = RefuseMove;
    for (double scale : scales) DeletionsAtRestart(static_cast<int>(1000 * scale));
    return 0;
  }
  for (double scale : scales) {
    printf("scale %g\n", scale);
    if (strcmp(only, "values") != 0) FilesThatStay(static_cast<int>(20000 * scale));
    if (strcmp(only, "stay") != 0) KeyWithManyValues(static_cast<int>(25000 * scale));
  }
  return 0;
}
