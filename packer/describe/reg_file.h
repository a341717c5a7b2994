// Registry files as the system's registry editor exports and imports them: "REGEDIT4" (text in
// the system's ANSI code page) and "Windows Registry Editor Version 5.00" (UTF-16 LE with a
// byte order mark, as the editor writes it; UTF-8 and ANSI text are read too).
//
// What the file does is read as a list of entries in file order: keys it writes ([key]), keys
// it deletes ([-key]), values it writes ("name"=data, @=data for the default value) and values
// it deletes ("name"=-). Value data is checked for its form (a quoted string, dword:, hex:,
// hex(N):), not kept: an uninstallation records names only.
#pragma once

#include <string>
#include <vector>

#include "block/installation.h"
#include "description/code_page.h"

struct RegEntry {
  enum Kind { Key, DeletedKey, Value, DeletedValue };
  Kind kind = Key;
  int line = 0;  // of the entry's first line, counted from 1
  RegistryRoot root = CurrentUser;
  std::vector<std::string> path;  // UTF-8 key names below the root; empty for the root itself
  std::string valueName;          // UTF-8; "" for the default value (@)
};

// Reads the file's bytes. Texts of an ANSI file are taken in codePage. On failure `error`
// reads "line L: what is wrong".
bool ReadRegFile(const std::string& bytes, const CodePage& codePage, std::vector<RegEntry>& out,
                 std::string& error);
