#include "section_lines.h"

bool NextSectionLine(const ByteString& section, int32_t& cursor, ByteString& line, bool skipShort) {
  while (section.IsValidIndex(cursor)) {
    section.ReadLine(&cursor, line, false);
    if (!skipShort || line.Length() > kShortLine) return true;
  }
  // After false, line may still hold a short line that was skipped.
  return false;
}

void ReadSharedLine(const ByteString& line, ByteString& path, bool& comServer) {
  path.Assign(line);
  comServer = false;
  const int32_t bar = path.FindByte('|', 0);
  if (bar < 0) return;
  // The suffix is all that follows the bar, the bar included.
  const uint32_t suffixLength = path.Length() - static_cast<uint32_t>(bar);
  comServer = suffixLength == sizeof kComServerSuffix - 1 &&
              path.FindText(kComServerSuffix, static_cast<uint32_t>(bar), false) == bar;
  path.Erase(static_cast<uint32_t>(bar), suffixLength);
}

void ReadBackupLine(const ByteString& line, BackupLine& out) {
  ByteString rest(line);
  ByteString fields[5];
  for (ByteString& field : fields) {
    const int32_t tab = rest.FindByte('\t', 0);
    if (tab < 0) {
      field.Assign(rest);
      // rest stays uncut, so "a\tb\t1" gives 1 for all four numbers.
      continue;
    }
    field.Assign(rest.Substring(0, static_cast<uint32_t>(tab)));
    rest.Erase(0, static_cast<uint32_t>(tab) + 1);
  }
  out.backupPath.Assign(fields[0]);
  out.targetPath.Assign(fields[1]);
  out.versionMS = ReadDecimal(fields[2]);
  out.versionLS = ReadDecimal(fields[3]);
  out.timeHigh = ReadDecimal(fields[4]);
  out.timeLow = ReadDecimal(rest);
}

uint32_t ReadDecimal(const ByteString& text) {
  uint32_t position = 0;
  while (position < text.Length()) {
    const uint8_t c = text.ByteAt(position);
    if (c != ' ' && (c < '\t' || c > '\r')) break;
    ++position;
  }
  bool negative = false;
  if (text.ByteAt(position) == '+' || text.ByteAt(position) == '-') {
    negative = text.ByteAt(position) == '-';
    ++position;
  }
  uint32_t value = 0;
  for (; position < text.Length(); ++position) {
    const uint8_t c = text.ByteAt(position);
    if (c < '0' || c > '9') break;
    // Wraps modulo 2^32: "4294967297" reads as 1.
    value = value * 10 + (c - '0');
  }
  // "-1" gives 0xFFFFFFFF, the same bits as the signed value.
  return negative ? 0u - value : value;
}
