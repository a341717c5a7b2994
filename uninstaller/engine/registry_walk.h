// The Registry section of the uninstallation information, and the walk that checks and removes
// what it records.
//
// The section is four key records back to back, one per root (HKEY_CLASSES_ROOT,
// HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS). Numbers are 32-bit big-endian; names are
// runs of non-NUL bytes ended by one NUL. A key record:
//   value count, then per value: name, action (1 deletes the value, anything else leaves it);
//   subkey count, then per subkey: flags, name (relative to this key), the subkey's record.
// Subkey flags (the three low bits count): 1 removes the key once its recorded contents are
// processed, when no subkey is left; with 2 only when no value is left either; with 4 together
// with everything still below it. An empty root record is eight zero bytes.
//
// The section passed the block's checksums but is still outside input: nothing here reads a
// byte outside it, and nesting is bounded, so a cut-off, overrunning or absurdly deep section
// ends the walk instead of the process.
#pragma once

#include <windows.h>

#include <stdint.h>

#include "format/registry_section.h"
#include "foundation/pointer_list.h"

struct RegistrySection {
  const uint8_t* bytes;  // not owned
  uint32_t length;
};

// The deepest key record below a root that the walk takes (a registry holds no deeper keys);
// a section that nests deeper is damaged.
using format::kMaxKeyNesting;

using format::kRemoveKeyFlag;
using format::kOnlyWhenEmptyFlag;
using format::kWithEverythingFlag;
using format::kDeleteValueAction;

// Rights asked for when a recorded key is opened, and the fallback when they are refused.
const REGSAM kFullKeyAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
const REGSAM kFallbackKeyAccess = KEY_READ;

class ByteString;

// Appends the names of the path stack, joined by backslashes: the key's full path.
void JoinPath(const PointerList& pathStack, ByteString& path);

// Moves the cursor over one key record without touching the registry. False when the record
// does not lie wholly inside the section or nests deeper than kMaxKeyNesting; the cursor then
// stands at the section's end.
bool SkipKeyRecord(const RegistrySection& section, uint32_t* cursor);

// True when the section holds four whole root records (bytes after them are ignored).
bool RegistrySectionIsSound(const RegistrySection& section);

// Walks the key record at the cursor for the open key (a root handle at the top; null only
// moves the cursor over the record). Check mode (checkOnly) changes nothing and returns false
// when the removal would lack access to a recorded key. Removal mode deletes the recorded
// values and keys, lists keys that stay in KeysNotRemoved, and pushes each subkey's name on the
// path stack (first entry: the root's name) while it is at that key. A key that cannot be
// opened for lack of access stays with everything recorded below it; it is listed when its
// record would remove anything (the key, a value, a key below), and the removal goes on with
// the entries after it.
//
// On return the cursor stands just after the record, also when access was denied part-way.
// A damaged record (see SkipKeyRecord) stops the walk at once with false, the cursor at the
// section's end, and no key removed after the damage was found.
bool WalkRegistryKey(HKEY key, const RegistrySection& section, uint32_t* cursor, bool checkOnly,
                     PointerList* pathStack);

// Deletes every subkey below the key, at every depth down to kMaxKeyNesting levels. Keys that
// cannot be opened or deleted are left; nothing is reported.
void DeleteSubkeys(HKEY key);

// Adds the path stack's names joined by backslashes, and CR LF, to KeysNotRemoved unless a
// line there already equals it in folded letter case.
void ListKeyNotRemoved(const PointerList& pathStack);
