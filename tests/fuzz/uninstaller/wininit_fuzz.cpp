// Scheduling a file's deletion at the next start of Windows 95, 98 and ME in wininit.ini: the
// edit of an existing file. First byte: bit 0 no wininit.ini, bit 1 reads of it come short,
// bit 2 the file to delete is missing, bits 3-4 the Windows directory (plain, with a backslash,
// of 259 and of 260 characters), bit 5 the NT family (whose refused delayed move leaves
// wininit.ini alone). Then the path of the file to delete up to a NUL, then the
// contents of wininit.ini.
#include "fuzz_support.h"

#include <string>

#include "../win32_stand_in.h"
#include "engine/restart_deletion.h"

namespace {

// The last two: as long as the buffer for it holds, and one character longer.
const std::string kDirectories[] = {"C:\\WINDOWS", "C:\\WINDOWS\\", "C:\\" + std::string(256, 'W'),
                                    "C:\\" + std::string(257, 'W')};

// The edit keeps every byte that was there: it only inserts.
bool OnlyInserted(const std::string& before, const std::string& after) {
  if (after.size() < before.size()) return false;
  size_t prefix = 0;
  while (prefix < before.size() && before[prefix] == after[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < before.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
    ++suffix;
  }
  return prefix + suffix == before.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FreshRun fresh;
  const uint8_t flags = data[0];
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t nul = rest.find('\0');
  const std::string path = nul == std::string::npos ? rest : rest.substr(0, nul);
  const std::string contents = nul == std::string::npos ? std::string() : rest.substr(nul + 1);

  stand_in::ntFamily = (flags & 32) != 0;
  stand_in::windowsDirectory = kDirectories[(flags >> 3) & 3];
  std::string iniPath = stand_in::windowsDirectory;
  if (iniPath.back() != '\\') iniPath += '\\';
  iniPath += "wininit.ini";
  std::string after;
  const bool iniExists = !(flags & 1);
  if (iniExists) stand_in::PutFile(iniPath, contents);
  stand_in::shortReads = (flags & 2) != 0;
  // The file to delete is some other file than wininit.ini.
  std::string foldedPath(path), foldedIni(iniPath);
  for (std::string* text : {&foldedPath, &foldedIni}) {
    for (char& c : *text) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
  }
  if (foldedPath == foldedIni) return 0;
  if (!(flags & 4)) stand_in::PutFile(path, "file");

  ByteString file;
  file.AssignBytes(path.data(), static_cast<uint32_t>(path.size()));
  const int filesBefore = stand_in::FileCount();
  const bool scheduled = ScheduleDeleteAtRestart(file);
  Require(stand_in::OpenFileHandles() == 0);
  const bool written = stand_in::GetFile(iniPath, after);
  // The new text is written beside wininit.ini and takes its place: no other file is left.
  Require(stand_in::FileCount() == filesBefore + (written && !iniExists ? 1 : 0));
  if (iniExists && !contents.empty()) {
    Require(written);
    if (stand_in::shortReads && contents.size() > 1) Require(!scheduled && after == contents);
    Require(OnlyInserted(contents, after));
  }
  if (stand_in::ntFamily) Require(!scheduled);
  if (!scheduled) {
    // Nothing written: wininit.ini is as it was, or still missing.
    Require(iniExists ? written && after == contents : !written);
    return 0;
  }
  Require(written && after.find("NUL=") != std::string::npos);
  if (stand_in::shortReads) return 0;
  // Scheduling the same file again changes nothing.
  Require(ScheduleDeleteAtRestart(file));
  std::string again;
  stand_in::GetFile(iniPath, again);
  Require(again == after);
  return 0;
}
