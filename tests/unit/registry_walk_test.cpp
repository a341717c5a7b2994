// The registry walk against Wine's real registry, under a scratch key whose handle stands in
// for a root, and its reading of damaged sections beside the packer's reading of the same bytes.
#include "engine/registry_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/preview_changes.h"
#include "engine/removal_state.h"
#include "support/registry_state.h"
#include "support/swapped_changes.h"
#include "block/block_reader.h"

using namespace std::string_literals;

namespace {

// Encodes registry trees as record bytes, walks them over real scratch keys and compares what is
// left in the registry with what the record asked for. A RegistryKey goes through Record into
// GuardedBytes, and WalkRecord runs the engine over that section from offset 0, either as a check
// or as a removal. The tests then look at the returned result, the cursor, the keys and values
// that remain, and the text in KeysNotRemoved. That list is shared by the whole process, so a test
// that compares it empties it first. RefusingRegistry replaces the engine's open function for
// tests that need refused access.
const char kRootName[] = "ROOT";

// HKCU\Software\VelmarWalk<pid>, removed before and after the test.
class ScratchRoot {
public:
  ScratchRoot() {
    RegCreateKeyExA(HKEY_CURRENT_USER, key_.Path().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &handle_, nullptr);
  }
  ~ScratchRoot() { RegCloseKey(handle_); }
  ScratchRoot(const ScratchRoot&) = delete;
  ScratchRoot& operator=(const ScratchRoot&) = delete;

  HKEY Handle() const { return handle_; }
  std::string Path(const std::string& key) const { return key_.Path(key); }
  void MakeKey(const std::string& key) const { CreateRegistryKey(HKEY_CURRENT_USER, Path(key)); }
  void SetValue(const std::string& key, const std::string& name) const {
    SetRegistryString(HKEY_CURRENT_USER, Path(key), name, "x");
  }
  bool HasKey(const std::string& key) const { return RegistryKeyExists(HKEY_CURRENT_USER, Path(key)); }
  bool HasValue(const std::string& key, const std::string& name) const {
    return RegistryValueExists(HKEY_CURRENT_USER, Path(key), name);
  }

private:
  ScratchKey key_{HKEY_CURRENT_USER,
                  "Software\\VelmarWalk" + std::to_string(GetCurrentProcessId())};
  HKEY handle_ = nullptr;  // closed before the key goes
};

// Highest byte first, so 5 becomes 00 00 00 05. The braces build the string from four characters,
// so zero bytes are kept and the length is 4 for any value.
std::string BE32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

// The record's bytes, written here rather than by the packer so that the packer's refusals
// (an empty name) do not keep such records out of the tests.
std::string Record(const RegistryKey& key) {
  std::string out = BE32(static_cast<uint32_t>(key.values.size()));
  // Each name is followed by its NUL and a four-byte number. A record holding only subkey "App"
  // with flags 1 and nothing below it is 4 (no values) + 4 (one subkey) + 4 (flags) + 4 (name and
  // NUL) + 8 (empty record) = 24 bytes.
  for (const RegistryValue& value : key.values) out += value.name + '\0' + BE32(value.action);
  out += BE32(static_cast<uint32_t>(key.subkeys.size()));
  for (const RegistrySubkey& subkey : key.subkeys) {
    out += BE32(subkey.flags) + subkey.name + '\0' + Record(subkey.key);
  }
  return out;
}

// Two zero counts: no values and no subkeys.
const std::string kEmptyRecord(8, '\0');

// `levels` nested subkeys "k" with flags 1, then an empty record.
std::string Nested(int levels) {
  std::string record;
  // A subkey's record is the last thing in its parent's, so nesting is plain repetition with no
  // closing bytes. Each level takes 4 + 4 + 4 + 2 = 14 bytes, and Nested(2) is 2 * 14 + 8 = 36
  // bytes. The s suffix matters: without it the literal would end at its NUL and the name would
  // lose its terminator.
  for (int i = 0; i < levels; ++i) record += BE32(0) + BE32(1) + BE32(1) + "k\0"s;
  return record + kEmptyRecord;
}

// Bytes placed so that the first byte after them lies on a page that cannot be read: a read
// past their end faults at once.
class GuardedBytes {
public:
  explicit GuardedBytes(const std::string& bytes) {
    const SIZE_T page = 4096;
    // Rounds the bytes up to whole pages and adds one page for the guard. Ten bytes give 4096 +
    // 4096 = 8192; no bytes at all give the guard page alone.
    size_ = (bytes.size() + page - 1) / page * page + page;
    base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    VirtualProtect(base_ + size_ - page, page, PAGE_NOACCESS, &old);
    // Aligns the end of the data, not its start, with the guard page. For ten bytes data_ is base_
    // + 4086, so the last byte is at 4095 and the next one is unreadable.
    data_ = base_ + size_ - page - bytes.size();
    // With no bytes data_ is the start of the guard page itself, so nothing may be written there.
    if (!bytes.empty()) memcpy(data_, bytes.data(), bytes.size());
    length_ = static_cast<uint32_t>(bytes.size());
  }
  // MEM_RELEASE takes a size of 0 and the address that VirtualAlloc returned, which is why base_
  // is kept beside data_.
  ~GuardedBytes() { VirtualFree(base_, 0, MEM_RELEASE); }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;
  // The section points into this object's pages, so the object has to outlive every walk over it.
  RegistrySection Section() const { return RegistrySection{data_, length_}; }

private:
  uint8_t* base_;
  uint8_t* data_;
  SIZE_T size_;
  uint32_t length_;
};

// What a walk returned, and the offset in the section at which it stopped reading.
struct WalkRun {
  bool result;
  uint32_t cursor;
};

WalkRun WalkRecord(HKEY key, const RegistrySection& section, bool checkOnly) {
  PointerList stack;
  // The root's name is the bottom entry of the path stack, so listed keys begin with "ROOT\".
  // Inserting at -1 appends.
  stack.Insert(const_cast<char*>(kRootName), -1);
  uint32_t cursor = 0;
  // The check is given no stack here. The test of damaged sections passes one in both modes, so
  // the two ways of calling the check are both covered.
  const bool result = WalkRegistryKey(key, section, &cursor, checkOnly, checkOnly ? nullptr : &stack);
  EXPECT_EQ(stack.Count(), 1) << "pushes and pops do not match";
  return {result, cursor};
}

std::string Text(const ByteString& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Length());
}

using KeyValue = std::pair<std::string, std::string>;

TEST(RegistryWalk, RemovalFollowsValueActionsAndKeyFlags) {
  struct Case {
    const char* why;
    std::vector<std::string> keys;
    std::vector<KeyValue> values;
    // As the rows show, value action 1 removes a value while 0 and 2 keep it. Flag bit 0 asks for
    // the key to go, bit 1 (flags 3) holds it back while it still has values, and bit 2 (flags 5)
    // clears its subkeys first. Without bit 0 the other two do nothing.
    RegistryKey record;
    // Keys in gone have to exist before the removal, since the check pass asserts that they are
    // still there.
    std::vector<std::string> gone, kept;
    std::vector<KeyValue> valuesGone, valuesKept;
    std::string listed;
  };
  // The row with an empty name guards the root: the registry opens an empty subkey name as the
  // parent key itself, so flags 5 on it would clear the whole root. The row with 0xFFFFFFF0 has
  // its three low bits clear and therefore acts like flags 0.
  const Case cases[] = {
      {"values by their action, directly under the root",
       {}, {{"", "Keep"}, {"", "Drop"}, {"", "Other"}},
       {{{"Keep", 0}, {"Drop", 1}, {"Other", 2}}, {}},
       {}, {}, {{"", "Drop"}}, {{"", "Keep"}, {"", "Other"}}, ""},
      {"flags 1 with an unrecorded subkey: stays and is listed",
       {"App\\Extra"}, {}, {{}, {{1, "App", {}}}},
       {}, {"App", "App\\Extra"}, {}, {}, "ROOT\\App\r\n"},
      {"flags 1 with only values: goes with them",
       {}, {{"App", "V1"}, {"App", "V2"}}, {{}, {{1, "App", {}}}},
       {"App"}, {}, {}, {}, ""},
      {"flags 3 with an unrecorded value: stays and is listed",
       {}, {{"App", "V"}}, {{}, {{3, "App", {}}}},
       {}, {"App"}, {}, {{"App", "V"}}, "ROOT\\App\r\n"},
      {"flags 3 with an unrecorded value whose name is longer than the name buffer: stays",
       {}, {{"App", std::string(300, 'v')}}, {{}, {{3, "App", {}}}},
       {}, {"App"}, {}, {{"App", std::string(300, 'v')}}, "ROOT\\App\r\n"},
      {"flags 3 emptied by its own record: goes",
       {"App\\Sub"}, {{"App", "V"}}, {{}, {{3, "App", {{{"V", 1}}, {{1, "Sub", {}}}}}}},
       {"App"}, {}, {}, {}, ""},
      {"flags 5 over a deep unrecorded tree: all of it goes",
       {"App\\a\\b\\c\\d", "App\\e"}, {{"App\\a\\b", "V"}}, {{}, {{5, "App", {}}}},
       {"App"}, {}, {}, {}, ""},
      {"flags 0, 2 and 4 alone: the keys stay, nothing is listed",
       {"K0\\x", "K2", "K4\\x"}, {}, {{}, {{0, "K0", {}}, {2, "K2", {}}, {4, "K4", {}}}},
       {}, {"K0\\x", "K2", "K4\\x"}, {}, {}, ""},
      {"only the three low bits count",
       {"High"}, {}, {{}, {{0xFFFFFFF0u, "High", {}}}},
       {}, {"High"}, {}, {}, ""},
      {"a missing key is skipped with its record, and the walk reads on in step",
       {"After"}, {}, {{}, {{1, "Gone", {{{"V", 1}}, {{1, "Deeper", {}}}}}, {1, "After", {}}}},
       {"After"}, {}, {}, {}, ""},
      {"the same path failing twice or in other letter case is listed once",
       {"App\\Extra"}, {}, {{}, {{1, "App", {}}, {1, "APP", {}}, {1, "app", {}}}},
       {}, {"App"}, {}, {}, "ROOT\\App\r\n"},
      {"a key goes once its recorded subkeys have gone; the parent without bit 0 stays",
       {"Software\\App\\Sub"}, {}, {{}, {{0, "Software", {{}, {{1, "App", {{}, {{1, "Sub", {}}}}}}}}}},
       {"Software\\App"}, {"Software"}, {}, {}, ""},
      {"a name with backslashes is passed on as a path",
       {"Outer\\Inner\\Extra"}, {}, {{}, {{1, "Outer\\Inner", {}}}},
       {}, {"Outer\\Inner"}, {}, {}, "ROOT\\Outer\\Inner\r\n"},
      {"an empty name is walked like a missing key, even with flags 5",
       {"Sentinel1", "Sentinel2\\x", "After"}, {{"", "RootValue"}},
       {{}, {{5, "", {{{"RootValue", 1}}, {{5, "Sentinel1", {}}}}}, {1, "After", {}}}},
       {"After"}, {"Sentinel1", "Sentinel2\\x"}, {}, {{"", "RootValue"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ScratchRoot root;
    for (const std::string& key : c.keys) root.MakeKey(key);
    for (const KeyValue& value : c.values) root.SetValue(value.first, value.second);
    // The comparison below is with the whole text, so paths left by the previous row would make it
    // fail.
    KeysNotRemoved.Assign(nullptr);
    const std::string bytes = Record(c.record);
    const GuardedBytes guarded(bytes);

    const WalkRun check = WalkRecord(root.Handle(), guarded.Section(), true);
    EXPECT_TRUE(check.result);
    // The cursor must reach the end even when recorded keys do not exist. In the row with "Gone",
    // stopping early would make the walk take the bytes of "Deeper" for the entry "After".
    EXPECT_EQ(check.cursor, bytes.size());
    for (const std::string& key : c.gone) EXPECT_TRUE(root.HasKey(key)) << "the check removed " << key;

    // The same bytes are walked again, now against a registry that the check must have left as it
    // was.
    const WalkRun removal = WalkRecord(root.Handle(), guarded.Section(), false);
    EXPECT_TRUE(removal.result);
    EXPECT_EQ(removal.cursor, bytes.size());
    for (const std::string& key : c.gone) EXPECT_FALSE(root.HasKey(key)) << key;
    for (const std::string& key : c.kept) EXPECT_TRUE(root.HasKey(key)) << key;
    for (const KeyValue& v : c.valuesGone) EXPECT_FALSE(root.HasValue(v.first, v.second)) << v.second;
    for (const KeyValue& v : c.valuesKept) EXPECT_TRUE(root.HasValue(v.first, v.second)) << v.second;
    EXPECT_EQ(Text(KeysNotRemoved), c.listed);
  }
  KeysNotRemoved.Assign(nullptr);
}

// As deep as a record may nest, in the real registry: every level is opened, walked and
// removed, and flags 5 at the top empties the whole depth below it.
TEST(RegistryWalk, KeysAsDeepAsARecordMayNestAreRemoved) {
  for (const uint32_t topFlags : {1u, 5u}) {
    SCOPED_TRACE(topFlags);
    ScratchRoot root;
    HKEY key = root.Handle();
    // Each level is created from its parent's handle, so no path that grows with the depth has to
    // be passed to the registry.
    for (int level = 0; level < kMaxKeyNesting; ++level) {
      HKEY inner = nullptr;
      ASSERT_EQ(RegCreateKeyExA(key, "k", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &inner, nullptr),
                ERROR_SUCCESS)
          << "level " << level;
      // The root's handle belongs to ScratchRoot, which closes it in its destructor; closing it
      // here would close it twice.
      if (key != root.Handle()) RegCloseKey(key);
      key = inner;
    }
    RegCloseKey(key);
    // With flags 5 the record names only the top key; with flags 1 every level.
    std::string bytes = topFlags == 5 ? BE32(0) + BE32(1) + BE32(5) + "k\0"s + kEmptyRecord
                                      : Nested(kMaxKeyNesting);
    const GuardedBytes guarded(bytes);
    KeysNotRemoved.Assign(nullptr);
    const WalkRun removal = WalkRecord(root.Handle(), guarded.Section(), false);
    EXPECT_TRUE(removal.result);
    EXPECT_EQ(removal.cursor, bytes.size());
    // Looking at the top key is enough, because no key can exist below one that is gone.
    EXPECT_FALSE(root.HasKey("k"));
    EXPECT_EQ(KeysNotRemoved.Length(), 0u);
  }
}

// The names come as pairs that differ only in letter case, and in these Latin-1 letters case is a
// difference of 0x20, as in ASCII. Six calls leave four lines: the two folding pairs keep their
// first spelling, and the e-acute pair keeps both.
TEST(RegistryWalk, KeysNotRemovedFoldsOnlyAsciiAndThreeLatin1Letters) {
  KeysNotRemoved.Assign(nullptr);
  // A-ring, a-diaeresis and o-diaeresis fold; e-acute does not.
  const char* const names[] = {"\xC5tg\xE4rd", "\xE5TG\xC4RD", "\xD6l", "\xF6L", "\xC9mile", "\xE9mile"};
  for (const char* name : names) {
    PointerList stack;
    stack.Insert(const_cast<char*>("HKEY_CURRENT_USER"), -1);
    stack.Insert(const_cast<char*>(name), -1);
    ListKeyNotRemoved(stack);
  }
  EXPECT_EQ(Text(KeysNotRemoved),
            "HKEY_CURRENT_USER\\\xC5tg\xE4rd\r\nHKEY_CURRENT_USER\\\xD6l\r\n"
            "HKEY_CURRENT_USER\\\xC9mile\r\nHKEY_CURRENT_USER\\\xE9mile\r\n");
  KeysNotRemoved.Assign(nullptr);
}

// The preview's enumeration passes over the keys that it removed, goes on from its last answer
// for the next index, and starts over where a record was made since or another index is asked.
TEST(RegistryWalk, PreviewEnumerationPassesOverRemovedKeysWhereverItStarts) {
  ForgetPreviewRecords();
  ScratchRoot root;
  for (char c = 'A'; c <= 'H'; ++c) root.MakeKey("Parent\\"s + c);
  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKeyExA(root.Handle(), "Parent", 0, KEY_ALL_ACCESS, &parent), ERROR_SUCCESS);
  PointerList stack;
  stack.Insert(const_cast<char*>(kRootName), -1);
  stack.Insert(const_cast<char*>("Parent"), -1);
  auto remove = [&](const char* name) {
    stack.Insert(const_cast<char*>(name), -1);
    EXPECT_EQ(PreviewChanges.deleteKey(parent, &stack, name), ERROR_SUCCESS) << name;
    stack.Remove(name);
  };
  auto at = [&](DWORD index) {
    char name[260];
    DWORD size = sizeof name;
    const LONG result = PreviewChanges.enumEntry(parent, &stack, false, index, name, &size);
    return result == ERROR_SUCCESS ? std::string(name) : "error " + std::to_string(result);
  };
  remove("b");  // recorded as the system compares names: B is gone
  remove("E");
  const std::string noMore = "error " + std::to_string(ERROR_NO_MORE_ITEMS);
  const std::vector<std::string> left = {"A", "C", "D", "F", "G", "H", noMore};
  for (DWORD i = 0; i < left.size(); ++i) EXPECT_EQ(at(i), left[i]) << i;
  EXPECT_EQ(at(4), "G");  // backwards
  EXPECT_EQ(at(2), "D");
  remove("A");  // a record after index 2: index 3 counts from the first entry again
  EXPECT_EQ(at(3), "G");
  EXPECT_EQ(at(4), "H");
  EXPECT_EQ(at(5), noMore);
  RegCloseKey(parent);
  ForgetPreviewRecords();
}

// The packer's record sizes, root by root, as the uninstaller's cursor must find them.
size_t RecordSize(const RegistryKey& key) {
  // Counts the layout that Record writes: 8 for the two counts, name + 1 + 4 for a value, and 4 +
  // name + 1 plus its own record for a subkey. One empty subkey "App" gives 8 + 5 + 3 + 8 = 24.
  size_t size = 8;
  for (const RegistryValue& value : key.values) size += value.name.size() + 5;
  for (const RegistrySubkey& subkey : key.subkeys) size += 5 + subkey.name.size() + RecordSize(subkey.key);
  return size;
}

std::string TextBlockWithRegistry(const std::string& section) {
  // The other parts stay empty and the same for every row, so the packer's verdict depends on the
  // section alone.
  return "A\r\nShared:\r\nBackups:\r\nFiles:\r\nDirectories:\r\nRegistry:\r\n" + section;
}

// Each row goes through both readers: the packer reads it as a block, the uninstaller checks
// it and walks it in both modes. A read past the section's end would fault on the guard page.
TEST(RegistryWalk, DamagedSectionsAreRefusedByThePackerAndTheUninstallerAlike) {
  // Four root records of 60, 37, 8 and 17 bytes, 122 in all. They hold an empty value name, nested
  // subkeys, a name with a backslash and an empty record, so the cuts below fall inside each kind
  // of field.
  const std::string small = Record({{{"", 1}, {"Name", 0}}, {{5, "App", {{{"V", 1}}, {{1, "Sub", {}}}}}}}) +
                            Record({{}, {{1, "Software\\Example", {}}}}) + kEmptyRecord +
                            Record({{{"Last", 1}}, {}});
  struct Row {
    std::string why, section;
    bool sound;
  };
  // The runs of 24 zero bytes are three empty records that fill up the four roots. Zeros also read
  // as empty names, so damage may show only later: with a value count of 5, the four missing
  // values take 20 of the 28 zeros after "V", the subkey count takes 4, and it is the second root
  // that runs out of bytes.
  std::vector<Row> rows = {
      {"a whole section", small, true},
      {"four empty root records", std::string(32, '\0'), true},
      {"bytes after the four records", small + "junk", true},
      {"an empty subkey name", Record({{}, {{5, "", {}}}}) + std::string(24, '\0'), true},
      {"a value count past the end", BE32(5) + "V\0"s + BE32(1) + BE32(0) + std::string(24, '\0'), false},
      {"a value count of 2^32 - 1", BE32(0xFFFFFFFF) + "V\0"s + BE32(1) + std::string(24, '\0'), false},
      {"a subkey count past the end",
       BE32(0) + BE32(2) + BE32(1) + "A\0"s + kEmptyRecord + std::string(24, '\0'), false},
      {"a value name without NUL", std::string(24, '\0') + BE32(1) + "Tail", false},
      {"a subkey name without NUL", std::string(24, '\0') + BE32(0) + BE32(1) + BE32(1) + "Tail", false},
      {"512 levels", Nested(512) + std::string(24, '\0'), true},
      {"513 levels", Nested(513) + std::string(24, '\0'), false},
      {"100000 levels", Nested(100000) + std::string(24, '\0'), false},
  };
  // No proper prefix can be sound, because the last four bytes are the subkey count of the fourth
  // root. The loop adds 121 rows.
  for (size_t cut = 1; cut < small.size(); ++cut) {
    rows.push_back({"cut after " + std::to_string(cut) + " bytes", small.substr(0, cut), false});
  }

  // One root serves all rows, so "k" has to be there again at the start of each.
  ScratchRoot root;
  root.MakeKey("k");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    Installation read;
    std::string error;
    std::vector<std::string> notes;
    EXPECT_EQ(ParsePlainBlock(TextBlockWithRegistry(row.section), read, error, &notes), row.sound) << error;

    const GuardedBytes guarded(row.section);
    EXPECT_EQ(RegistrySectionIsSound(guarded.Section()), row.sound);
    // The cursor is carried from root to root; a record has no other mark of where the next one
    // begins.
    uint32_t cursor = 0;
    size_t packerEnd = 0;
    for (int r = 0; r < kRegistryRootCount; ++r) {
      const bool skipped = SkipKeyRecord(guarded.Section(), &cursor);
      if (!row.sound) {
        // Damage may lie in a later root, so the roots before it may still be skipped
        // successfully.
        if (!skipped) break;
        continue;
      }
      // For the whole section the ends are 60, 97, 105 and 122. With "junk" appended they are the
      // same, and the last four bytes stay unread.
      packerEnd += RecordSize(read.registry[r]);
      EXPECT_TRUE(skipped);
      EXPECT_EQ(cursor, packerEnd) << "after root " << r;
    }
    if (!row.sound) {
      // A refused record moves the cursor to the section's end, so no later root can be read from
      // the middle of damaged bytes.
      EXPECT_EQ(cursor, row.section.size());
    }

    for (const bool checkOnly : {true, false}) {
      uint32_t walked = 0;
      bool allTrue = true;
      PointerList stack;
      stack.Insert(const_cast<char*>(kRootName), -1);
      for (int r = 0; r < kRegistryRootCount; ++r) {
        // The call stands before && so that all four roots are walked even after one has failed.
        // The other way round, the first failure would skip the remaining calls.
        allTrue = WalkRegistryKey(root.Handle(), guarded.Section(), &walked, checkOnly, &stack) && allTrue;
      }
      EXPECT_EQ(allTrue, row.sound) << (checkOnly ? "check" : "removal");
      EXPECT_EQ(walked, row.sound ? packerEnd : row.section.size());
      EXPECT_EQ(stack.Count(), 1);
    }
    // Damage stops the walk before any decision about the keys above it; a sound section of
    // 512 levels removes "k" (flags 1), whose recorded subkeys do not exist.
    if (row.why == "512 levels") {
      EXPECT_FALSE(root.HasKey("k"));
      root.MakeKey("k");
    } else {
      EXPECT_TRUE(root.HasKey("k"));
    }
  }
  KeysNotRemoved.Assign(nullptr);
}

// The names of keys whose opening the registry refuses: with full access, or with any access.
std::vector<std::string> refusedFull, refusedAll;

LONG WINAPI RefusingOpen(HKEY key, const PointerList*, const char* name, REGSAM access,
                         HKEY* result) {
  const auto listed = [name](const std::vector<std::string>& names) {
    for (const std::string& refused : names) {
      if (lstrcmpiA(refused.c_str(), name) == 0) return true;
    }
    return false;
  };
  if (listed(refusedAll) || (listed(refusedFull) && access != kFallbackKeyAccess)) {
    *result = nullptr;
    return ERROR_ACCESS_DENIED;
  }
  return RegOpenKeyExA(key, name, 0, access, result);
}

// Stands in for a registry with access control while it lives.
class RefusingRegistry {
public:
  RefusingRegistry(std::vector<std::string> full, std::vector<std::string> all) {
    refusedFull = std::move(full);
    refusedAll = std::move(all);
    changes_.system.openKey = RefusingOpen;
  }
  ~RefusingRegistry() {
    refusedFull.clear();
    refusedAll.clear();
  }

private:
  SwappedChanges changes_;
};

// A key with recorded values needs full access even when their action is 0, as in the row one
// level down. A key without any may be opened with the fallback access, and its subkeys are then
// judged on their own.
TEST(RegistryWalk, CheckFailsOnlyWhereTheRemovalWouldLackAccess) {
  const struct {
    const char* why;
    RegistryKey record;
    std::vector<std::string> full, all;
    bool granted;
  } cases[] = {
      {"full access refused on a key with recorded values", {{}, {{1, "App", {{{"V", 1}}, {}}}}}, {"App"}, {}, false},
      {"the same, one level down",
       {{}, {{0, "Outer", {{}, {{1, "App", {{{"V", 0}}, {}}}}}}}}, {"App"}, {}, false},
      {"full access refused without recorded values, read granted",
       {{}, {{1, "App", {{}, {{1, "Sub", {{{"V", 1}}, {}}}}}}}}, {"App"}, {}, true},
      {"full access refused without recorded values, read refused too",
       {{}, {{1, "App", {}}}}, {}, {"App"}, false},
      {"a key that does not exist is no refusal", {{}, {{1, "Nowhere", {{{"V", 1}}, {}}}}}, {}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ScratchRoot root;
    root.SetValue("App\\Sub", "V");
    root.SetValue("App", "V");
    root.SetValue("Outer\\App", "V");
    const std::string bytes = Record(c.record);
    const GuardedBytes guarded(bytes);
    RefusingRegistry refusing(c.full, c.all);
    const WalkRun check = WalkRecord(root.Handle(), guarded.Section(), true);
    EXPECT_EQ(check.result, c.granted);
    // A refusal makes the check return false but does not stop the reading, unlike damage: the
    // cursor still ends exactly behind the record.
    EXPECT_EQ(check.cursor, bytes.size());
    EXPECT_TRUE(root.HasValue("App\\Sub", "V") && root.HasValue("App", "V") &&
                root.HasValue("Outer\\App", "V"))
        << "the check changed the registry";
  }
}

// Access refused after the check: the refused key stays and is listed, and the walk goes on
// with the entries after it, reading on in step.
TEST(RegistryWalk, RemovalPastARefusedKeyGoesOnWithItsSiblings) {
  ScratchRoot root;
  root.SetValue("Parent\\Refused", "V");
  root.MakeKey("Parent\\Refused\\Below");
  root.MakeKey("Parent\\Sibling");
  root.MakeKey("After");
  KeysNotRemoved.Assign(nullptr);
  const std::string bytes = Record(
      {{}, {{1, "Parent", {{}, {{1, "Refused", {{{"V", 1}}, {{1, "Below", {}}}}}, {1, "Sibling", {}}}}}, {1, "After", {}}}});
  const GuardedBytes guarded(bytes);
  RefusingRegistry refusing({"Refused"}, {});
  const WalkRun removal = WalkRecord(root.Handle(), guarded.Section(), false);
  // A refused key does not make the removal fail, as it does the check; it shows only in
  // KeysNotRemoved.
  EXPECT_TRUE(removal.result);
  EXPECT_EQ(removal.cursor, bytes.size());
  EXPECT_TRUE(root.HasValue("Parent\\Refused", "V"));
  // The record of "Below" is read to keep in step, but nothing is removed for it.
  EXPECT_TRUE(root.HasKey("Parent\\Refused\\Below"));
  EXPECT_FALSE(root.HasKey("Parent\\Sibling"));
  EXPECT_FALSE(root.HasKey("After"));
  // Children come before their parent, because a key is decided on after its subkeys. "Parent" is
  // listed too, since "Refused" still stands below it.
  EXPECT_EQ(Text(KeysNotRemoved), "ROOT\\Parent\\Refused\r\nROOT\\Parent\r\n");
  KeysNotRemoved.Assign(nullptr);
}

// A refused key is listed when its record asked for anything to be removed: the key itself,
// one of its values, or a key below it.
TEST(RegistryWalk, RefusedKeyIsListedWhenItsRecordRemovesAnything) {
  const struct {
    const char* why;
    RegistrySubkey entry;
    bool listed;
  } cases[] = {
      {"the key itself", {1, "Refused", {}}, true},
      {"a value", {0, "Refused", {{{"Keep", 0}, {"V", 1}}, {}}}, true},
      {"a key two levels below", {0, "Refused", {{}, {{0, "Mid", {{}, {{1, "Low", {}}}}}}}}, true},
      {"a value two levels below", {0, "Refused", {{}, {{0, "Mid", {{{"V", 1}}, {}}}}}}, true},
      {"nothing: values kept by their action, keys by their flags",
       {6, "Refused", {{{"Keep", 0}}, {{4, "Mid", {{{"V", 2}}, {}}}}}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ScratchRoot root;
    root.SetValue("Refused\\Mid", "V");
    root.MakeKey("Refused\\Mid\\Low");
    root.MakeKey("Next");
    KeysNotRemoved.Assign(nullptr);
    const std::string bytes = Record({{}, {c.entry, {1, "Next", {}}}});
    const GuardedBytes guarded(bytes);
    // Refused with any access, so the walk cannot look inside the key and has only the record to
    // go by.
    RefusingRegistry refusing({}, {"Refused"});
    const WalkRun removal = WalkRecord(root.Handle(), guarded.Section(), false);
    EXPECT_EQ(removal.cursor, bytes.size());
    EXPECT_TRUE(root.HasKey("Refused\\Mid\\Low"));
    EXPECT_FALSE(root.HasKey("Next")) << "the sibling after the refused key was not removed";
    // The record alone decides: in the row "a value", V does not exist directly under "Refused",
    // yet the key is listed. The line names the refused key, not the deeper one whose removal was
    // asked for. Flags 6 and 4 lack bit 0 and action 2 keeps a value, so the last row lists
    // nothing.
    EXPECT_EQ(Text(KeysNotRemoved), c.listed ? "ROOT\\Refused\r\n" : "");
  }
  KeysNotRemoved.Assign(nullptr);
}

TEST(RegistryWalk, DeleteSubkeysLeavesWhatCannotBeOpenedAndItsKeyIsListed) {
  ScratchRoot root;
  // A value on the key itself, which must survive because only what lies below the key is cleared.
  root.SetValue("", "Kept");
  root.MakeKey("a\\b\\c");
  root.SetValue("a\\b", "V");
  root.MakeKey("d");
  root.MakeKey("Locked\\x");
  {
    // The block ends the refusal before the second half sets up its keys and creates its own.
    RefusingRegistry refusing({"Locked"}, {});
    DeleteSubkeys(root.Handle());
  }
  EXPECT_FALSE(root.HasKey("a"));
  EXPECT_FALSE(root.HasKey("d"));
  EXPECT_TRUE(root.HasKey("Locked\\x"));
  EXPECT_TRUE(root.HasValue("", "Kept"));

  // Under flags 5 the key that still has such a subkey cannot be deleted, and is listed.
  root.MakeKey("App\\Locked\\x");
  root.MakeKey("App\\Free");
  KeysNotRemoved.Assign(nullptr);
  const std::string bytes = Record({{}, {{5, "App", {}}}});
  const GuardedBytes guarded(bytes);
  RefusingRegistry refusing({"Locked"}, {});
  // The walk still reports success with "App" left behind; the list below is where that shows.
  EXPECT_TRUE(WalkRecord(root.Handle(), guarded.Section(), false).result);
  EXPECT_FALSE(root.HasKey("App\\Free"));
  EXPECT_TRUE(root.HasKey("App\\Locked\\x"));
  // Only "App" is named: clearing its subkeys adds no line for "Locked", and the entry comes from
  // the deletion of "App" failing while a subkey remains.
  EXPECT_EQ(Text(KeysNotRemoved), "ROOT\\App\r\n");
  KeysNotRemoved.Assign(nullptr);
}

}  // namespace
