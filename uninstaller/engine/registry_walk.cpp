#include "registry_walk.h"

#include <new>
#include <utility>

#include "engine/changes.h"
#include "engine/message_loop.h"
#include "engine/removal_state.h"
#include "engine/run_log.h"
#include "foundation/byte_string.h"
#include "foundation/handle_owners.h"
#include "foundation/path_set.h"

namespace {

const DWORD kNameBufferSize = 260;

PathSet KeysListed(true);  // the lines of KeysNotRemoved

enum WalkOutcome { WalkComplete, WalkDenied, WalkDamaged };

// Every read of the section goes through these two. A read that would leave the section puts
// the cursor at its end, so that every later read fails too.
bool ReadNumber(const RegistrySection& section, uint32_t* cursor, uint32_t* value) {
  if (*cursor > section.length || section.length - *cursor < 4) {
    *cursor = section.length;
    return false;
  }
  const uint8_t* bytes = section.bytes + *cursor;
  *value = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
  *cursor += 4;
  return true;
}

// A name is valid only with its NUL inside the section.
bool ReadName(const RegistrySection& section, uint32_t* cursor, const char** name) {
  for (uint32_t i = *cursor; i < section.length; ++i) {
    if (section.bytes[i] == 0) {
      *name = reinterpret_cast<const char*>(section.bytes + *cursor);
      *cursor = i + 1;
      return true;
    }
  }
  *cursor = section.length;
  return false;
}

// "what: path", a run log line for the key at the top of the path stack, or for one of its
// values; nothing without a path stack.
void LogAt(const char* what, const PointerList* pathStack, const char* valueName) {
  if (!pathStack || !RunLogActive()) return;
  ByteString path;
  JoinPath(*pathStack, path);
  if (valueName) path.AppendByte('\\').Append(valueName);
  LogItem(what, path);
}

// The same, what after "Registry key " or, for a value, "Registry value ".
void LogEntry(const char* what, const PointerList* pathStack, const char* valueName) {
  if (!pathStack || !RunLogActive()) return;
  LogText(valueName ? "Registry value " : "Registry key ");
  LogAt(what, pathStack, valueName);
}

// The value entries of a record; with a key (removal mode), those whose action says so are
// deleted from it. Without a key, removes (when given) is set if one of them would be.
bool ReadValues(HKEY key, const RegistrySection& section, uint32_t* cursor,
                const PointerList* pathStack, bool* removes = nullptr) {
  uint32_t count = 0;
  if (!ReadNumber(section, cursor, &count)) return false;
  // Every entry takes at least 5 bytes, so an inflated count ends at the section's end.
  for (uint32_t i = 0; i < count; ++i) {
    const char* name = nullptr;
    uint32_t action = 0;
    if (!ReadName(section, cursor, &name) || !ReadNumber(section, cursor, &action)) return false;
    LetMessagesThrough();
    if (!key) {
      if (removes && action == kDeleteValueAction) *removes = true;
      continue;
    }
    if (action != kDeleteValueAction) {
      LogEntry(PREVIEW_WORDS("kept", "would stay") " by its action", pathStack, name);
      continue;
    }
    const LONG deleted = RunChanges->deleteValue(key, pathStack, name);
    LogEntry(deleted == ERROR_SUCCESS          ? PREVIEW_WORDS("", "would be ") "removed"
             : deleted == ERROR_FILE_NOT_FOUND ? "missing"
                                               : "could not be " PREVIEW_WORDS(
                                                     "removed", "removed, it would stay"),
             pathStack, name);
  }
  return true;
}

// Skips the record at the cursor, which lies `depth` levels below a root. Without recursion:
// a hand-made section may nest far deeper than the stack would allow. removes, when given, is
// set if the record would delete a value or a key anywhere in it.
bool SkipRecord(const RegistrySection& section, uint32_t* cursor, int depth,
                bool* removes = nullptr) {
  // Subkey entries still to be skipped on each level, from the record's own level down.
  uint32_t entriesLeft[kMaxKeyNesting + 1];
  int level = 0;
  if (depth > kMaxKeyNesting || !ReadValues(nullptr, section, cursor, nullptr, removes) ||
      !ReadNumber(section, cursor, &entriesLeft[0])) {
    *cursor = section.length;
    return false;
  }
  for (;;) {
    if (entriesLeft[level] == 0) {
      if (level == 0) return true;
      --level;
      continue;
    }
    --entriesLeft[level];
    uint32_t flags = 0;
    const char* name = nullptr;
    if (!ReadNumber(section, cursor, &flags) || !ReadName(section, cursor, &name)) return false;
    if (removes && (flags & kRemoveKeyFlag)) *removes = true;
    if (depth + level + 1 > kMaxKeyNesting) {
      *cursor = section.length;
      return false;
    }
    ++level;
    if (!ReadValues(nullptr, section, cursor, nullptr, removes) ||
        !ReadNumber(section, cursor, &entriesLeft[level])) {
      return false;
    }
  }
}

// Skips `count` subkey entries (flags, name, record) of a record at depth - 1.
bool SkipEntries(const RegistrySection& section, uint32_t* cursor, uint32_t count, int depth) {
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t flags = 0;
    const char* name = nullptr;
    if (!ReadNumber(section, cursor, &flags) || !ReadName(section, cursor, &name) ||
        !SkipRecord(section, cursor, depth)) {
      return false;
    }
  }
  return true;
}

// Whether the key has a subkey (or a value) at index 0. A name too long for the buffer still
// means there is one. Kept out of line so that the buffer is not part of every walk level.
__attribute__((noinline)) bool HasEntry(HKEY key, const PointerList* path, bool values) {
  char name[kNameBufferSize];
  DWORD size = kNameBufferSize;
  const LONG result = RunChanges->enumEntry(key, path, values, 0, name, &size);
  return result == ERROR_SUCCESS || result == ERROR_MORE_DATA;
}

__attribute__((noinline)) void CollectSubkeyNames(HKEY key, const PointerList* path,
                                                PointerList& names) {
  char name[kNameBufferSize];
  for (DWORD index = 0;; ++index) {
    DWORD size = kNameBufferSize;
    if (RunChanges->enumEntry(key, path, false, index, name, &size) != ERROR_SUCCESS) {
      return;
    }
    ByteString* copy = new (std::nothrow) ByteString(name);
    if (!copy) return;
    if (names.Insert(copy, -1) < 0) {
      delete copy;
      return;
    }
  }
}

// pathStack, when given, is the key's path; each subkey's name is on it while it is worked on.
void DeleteSubkeysBelow(HKEY key, int levelsLeft, PointerList* pathStack) {
  if (levelsLeft == 0) return;
  // All names first: deleting while enumerating would shift the indices.
  PointerList names;
  CollectSubkeyNames(key, pathStack, names);
  for (int32_t i = 0; i < names.Count(); ++i) {
    LetMessagesThrough();
    char* name = static_cast<ByteString*>(names.Get(i))->CStr();
    if (pathStack) pathStack->Insert(name, -1);
    HKEY subkey = nullptr;
    if (RunChanges->openKey(key, pathStack, name, kFullKeyAccess, &subkey) == ERROR_SUCCESS) {
      DeleteSubkeysBelow(subkey, levelsLeft - 1, pathStack);
      RegCloseKey(subkey);
      RunChanges->deleteKey(key, pathStack, name);
    }
    if (pathStack) pathStack->Remove(name);
  }
  for (int32_t i = 0; i < names.Count(); ++i) delete static_cast<ByteString*>(names.Get(i));
}

void ListIfStacked(const PointerList* pathStack) {
  if (pathStack) ListKeyNotRemoved(*pathStack);
}

// After the subkey's record was walked: removes it from its parent when its flags say so, and
// lists it when it stays although they asked for its removal. Takes the subkey over and closes
// it, before its parent deletes it.
void DecideAboutSubkey(HKEY parent, KeyOwner&& subkey, const char* name, uint32_t flags,
                       PointerList* pathStack) {
  if (!(flags & kRemoveKeyFlag)) {
    subkey.Close();
    LogEntry(PREVIEW_WORDS("kept", "would stay") " by its flags", pathStack, nullptr);
    return;
  }
  bool hasSubkey = HasEntry(subkey.Get(), pathStack, false);
  if (hasSubkey && (flags & kWithEverythingFlag)) {
    DeleteSubkeysBelow(subkey.Get(), kMaxKeyNesting, pathStack);
    hasSubkey = false;
  }
  const bool hasValue = HasEntry(subkey.Get(), pathStack, true);
  subkey.Close();
  bool mayGo = !hasSubkey;
  if (flags & kWithEverythingFlag) {
    mayGo = true;
  } else if (flags & kOnlyWhenEmptyFlag) {
    mayGo = !hasSubkey && !hasValue;
  }
  if (mayGo && RunChanges->deleteKey(parent, pathStack, name) == ERROR_SUCCESS) {
    LogEntry(PREVIEW_WORDS("", "would be ") "removed", pathStack, nullptr);
    return;
  }
  LogEntry(LOG_NOTED PREVIEW_WORDS("not removed", "would stay"), pathStack, nullptr);
  ListIfStacked(pathStack);
}

WalkOutcome Walk(HKEY key, const RegistrySection& section, uint32_t* cursor, bool checkOnly,
                 PointerList* pathStack, int depth);

// One subkey entry whose flags and name have been read; the cursor is at its record.
WalkOutcome WalkSubkey(HKEY parent, uint32_t flags, const char* name,
                       const RegistrySection& section, uint32_t* cursor, bool checkOnly,
                       PointerList* pathStack, int depth) {
  // An empty name would open the parent itself, and flag 4 would then empty it (under a root,
  // the whole root): such an entry is walked like a key that does not exist.
  if (name[0] == 0) {
    LogAt("Registry entry with an empty name " PREVIEW_WORDS("", "would be ") "skipped below",
          pathStack, nullptr);
    return SkipRecord(section, cursor, depth) ? WalkComplete : WalkDamaged;
  }

  LetMessagesThrough();
  void* pushed = const_cast<char*>(name);
  if (pathStack) pathStack->Insert(pushed, -1);
  HKEY openedKey = nullptr;
  LONG opened = RunChanges->openKey(parent, pathStack, name, kFullKeyAccess, &openedKey);
  if (opened == ERROR_ACCESS_DENIED) {
    uint32_t peek = *cursor;
    uint32_t valueCount = 0;
    if (!ReadNumber(section, &peek, &valueCount)) valueCount = 0;  // damage shows below
    // Values to delete need the full rights; without any, reading is enough to walk below.
    if (valueCount == 0) {
      opened = RunChanges->openKey(parent, pathStack, name, kFallbackKeyAccess, &openedKey);
    }
  }
  WalkOutcome outcome = WalkComplete;
  if (opened == ERROR_ACCESS_DENIED) {
    // The key stays with everything recorded below it. When the record wanted anything of it
    // removed, the user should see that; the removal goes on with the next entry, the check
    // stops here.
    LogEntry("could not be opened, access denied", pathStack, nullptr);
    bool removes = (flags & kRemoveKeyFlag) != 0;
    if (!SkipRecord(section, cursor, depth, &removes)) {
      outcome = WalkDamaged;
    } else if (checkOnly) {
      outcome = WalkDenied;
    } else if (removes) {
      ListIfStacked(pathStack);
    }
  } else if (opened != ERROR_SUCCESS) {
    // Gone already (or gone between the two opens): nothing below it to remove either.
    LogEntry("missing", pathStack, nullptr);
    if (!SkipRecord(section, cursor, depth)) outcome = WalkDamaged;
  } else {
    // Open: DecideAboutSubkey takes it over after a whole removal walk, else it closes here.
    KeyOwner subkey(openedKey);
    outcome = Walk(subkey.Get(), section, cursor, checkOnly, pathStack, depth);
    if (outcome != WalkDamaged && !checkOnly) {
      DecideAboutSubkey(parent, std::move(subkey), name, flags, pathStack);
    }
  }
  if (pathStack) pathStack->Remove(pushed);
  return outcome;
}

WalkOutcome Walk(HKEY key, const RegistrySection& section, uint32_t* cursor, bool checkOnly,
                 PointerList* pathStack, int depth) {
  if (depth > kMaxKeyNesting) {
    *cursor = section.length;
    return WalkDamaged;
  }
  if (!ReadValues(checkOnly ? nullptr : key, section, cursor, pathStack)) return WalkDamaged;
  uint32_t subkeyCount = 0;
  if (!ReadNumber(section, cursor, &subkeyCount)) return WalkDamaged;
  for (uint32_t i = 0; i < subkeyCount; ++i) {
    uint32_t flags = 0;
    const char* name = nullptr;
    if (!ReadNumber(section, cursor, &flags) || !ReadName(section, cursor, &name)) {
      return WalkDamaged;
    }
    const WalkOutcome outcome =
        WalkSubkey(key, flags, name, section, cursor, checkOnly, pathStack, depth + 1);
    if (outcome == WalkDamaged) return WalkDamaged;
    if (outcome == WalkDenied) {
      // Only the check stops at a denial. The rest of this record is passed over, so that
      // the caller reads on in step.
      return SkipEntries(section, cursor, subkeyCount - i - 1, depth + 1) ? WalkDenied
                                                                           : WalkDamaged;
    }
  }
  return WalkComplete;
}

}  // namespace

void JoinPath(const PointerList& pathStack, ByteString& path) {
  for (int32_t i = 0; i < pathStack.Count(); ++i) {
    if (i != 0) path.AppendByte('\\');
    path.Append(static_cast<const char*>(pathStack.Get(i)));
  }
}

bool SkipKeyRecord(const RegistrySection& section, uint32_t* cursor) {
  return SkipRecord(section, cursor, 0);
}

bool RegistrySectionIsSound(const RegistrySection& section) {
  uint32_t cursor = 0;
  for (int root = 0; root < 4; ++root) {
    if (!SkipRecord(section, &cursor, 0)) return false;
  }
  return true;
}

bool WalkRegistryKey(HKEY key, const RegistrySection& section, uint32_t* cursor, bool checkOnly,
                     PointerList* pathStack) {
  if (!key) return SkipRecord(section, cursor, 0);
  if (checkOnly) pathStack = nullptr;
  return Walk(key, section, cursor, checkOnly, pathStack, 0) == WalkComplete;
}

void DeleteSubkeys(HKEY key) { DeleteSubkeysBelow(key, kMaxKeyNesting, nullptr); }

void ListKeyNotRemoved(const PointerList& pathStack) {
  ByteString path;
  JoinPath(pathStack, path);
  // The set holds the list's lines, folded as the names of keys compare; only this adds to the
  // list, and an emptied list (for another run) holds none.
  if (KeysNotRemoved.Length() == 0) KeysListed.Clear();
  bool added = false;
  if (!KeysListed.Add(path, 0, added) || added) KeysNotRemoved.AppendLine(path);
}
