// Line formats of the Shared and Backups sections, and the section line loop.
#pragma once

#include <stdint.h>

#include "format/plain_block.h"
#include "foundation/byte_string.h"

// Lines of a Backups, Files or Directories section this short or shorter name nothing.
using format::kShortLine;
// The suffix of a Shared line that marks a self-registering COM server, in any letter case.
using format::kComServerSuffix;

// Next line of a section as text, starting at cursor (begin at 0). Lines of kShortLine or fewer
// characters are skipped when skipShort is set (Backups, Files, Directories). False when the
// cursor has left the section.
bool NextSectionLine(const ByteString& section, int32_t& cursor, ByteString& line, bool skipShort);

// A Shared line: path, optionally followed by a suffix from the first '|'. The suffix "|CTRL"
// (any letter case) marks a self-registering COM server; any other suffix is dropped.
void ReadSharedLine(const ByteString& line, ByteString& path, bool& comServer);

struct BackupLine {
  ByteString backupPath;
  ByteString targetPath;
  uint32_t versionMS;
  uint32_t versionLS;
  uint32_t timeHigh;
  uint32_t timeLow;
};
// Six TAB-separated fields. From the first missing TAB on, every remaining field is the whole
// rest of the line.
void ReadBackupLine(const ByteString& line, BackupLine& out);

// Leading white space, one optional sign, decimal digits up to the first non-digit, 32-bit
// wrap-around; a '-' negates. Text without digits reads as 0.
uint32_t ReadDecimal(const ByteString& text);
