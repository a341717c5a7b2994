// One name for each file, however a path spells it.
#pragma once

#include "foundation/byte_string.h"

// The file's identity, into identity: the full path as the system resolves it for a deletion
// (GetFullPathNameA: "." and "..", slashes, trailing dots and blanks), then its long form
// where its folders and the file exist, upper-cased by the system's ANSI code page
// (CharUpperBuffA, which leaves the trail bytes of double-byte characters alone). Two paths
// name one file when their identities are equal, byte for byte. A path that GetFullPathNameA
// refuses, or whose full form is longer than MAX_PATH, is its own identity, upper-cased.
void FileIdentity(const ByteString& path, ByteString& identity);

// Expands every part of a full path that holds a '~' and exists to its long name, as
// FindFirstFileA names it, from the volume root on; the parts after the first one that cannot
// be found stay as they are. What GetLongPathNameA does, where the system lacks it. (A part
// with wildcards names no file: it expands to whatever it matches.)
void ExpandShortNames(ByteString& path);
