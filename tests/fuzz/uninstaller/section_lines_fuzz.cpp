// The lines of the Shared, Backups, Files and Directories sections, and the Shared and Backups
// line splitters. The first byte picks whether short lines are skipped.
#include "fuzz_support.h"

#include "info/section_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FreshRun fresh;
  const bool skipShort = (data[0] & 1) != 0;
  const ByteString section = BytesOf(data + 1, size - 1);
  ByteString line, path;
  BackupLine backup;
  int32_t cursor = 0;
  int32_t lastCursor = 0;
  uint32_t lines = 0;
  while (NextSectionLine(section, cursor, line, skipShort)) {
    // Every line moves the cursor on, and no line holds more than the section.
    Require(cursor > lastCursor && static_cast<uint32_t>(cursor) <= section.Length());
    Require(line.Length() <= static_cast<uint32_t>(cursor - lastCursor));
    Require(!skipShort || line.Length() > 2);
    Require(line.FindByte(0, 0) < 0);
    lastCursor = cursor;
    ++lines;
    bool comServer = false;
    ReadSharedLine(line, path, comServer);
    Require(path.Length() <= line.Length());
    Require(path.FindByte('|', 0) < 0);
    ReadBackupLine(line, backup);
    Require(backup.backupPath.Length() <= line.Length() && backup.targetPath.Length() <= line.Length());
    ReadDecimal(line);
  }
  Require(lines <= section.Length());
  return 0;
}
