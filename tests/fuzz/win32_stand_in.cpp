// The stand-in for Windows of the native fuzz build (win32_stand_in.h).
#include "win32_stand_in.h"

#include <windows.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <set>
#include <vector>

namespace stand_in {

// These settings are what a fuzz target varies; Reset puts the defaults back, so they must be set
// after it. Keys below the roots take ntFamily and registrySeed into account when they are first
// looked up, so a change in the middle of a run affects only keys not yet met.
bool ntFamily = true;
int dotsPerInch = 96;
std::string windowsDirectory = "C:\\WINDOWS";
// Makes ReadFile halve each count above 1 while it still reports success, so that callers which
// don't compare the count read with the count asked for are exercised.
bool shortReads = false;
uint32_t registrySeed = 0;

namespace {

// Folds ASCII letters only and ignores the locale: 'a' (0x61) becomes 'A' (0x41), and bytes from
// 0x80 up stay as they are.
char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

// Names of files, keys and values are folded before they serve as map keys, which makes lookups
// ignore case. The original spelling is not kept, so enumeration gives back upper case.
std::string Folded(const std::string& text) {
  std::string folded(text);
  for (char& c : folded) c = Fold(c);
  return folded;
}

// Set by file functions on several of their failures. The registry functions return their error
// code and leave this alone.
DWORD LastError = 0;

// Memory: a movable block is a handle to bytes that move whenever the block is reallocated, so
// that an address kept across a reallocation reads freed memory. Its handle is the address of
// its record with the lowest bit set; a fixed block's handle is the address of its bytes.
struct MovableBlock {
  uint8_t* bytes;
  // The bytes asked for, which can be 0 although one byte is then allocated; GlobalReAlloc uses it
  // to limit what it copies.
  SIZE_T size;
};
// Tells the two kinds of handle apart by the lowest bit, which is free because allocated records
// and bytes lie at even addresses. A handle of 0x5001 means the record at 0x5000; a fixed block's
// handle, or null, gives null.
MovableBlock* MovableOf(HGLOBAL handle) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  return value & 1 ? reinterpret_cast<MovableBlock*>(value - 1) : nullptr;
}

uint8_t* NewBytes(SIZE_T size, bool zeroed) {
  // malloc(0) may give null; the block's address must not be.
  uint8_t* bytes = static_cast<uint8_t*>(malloc(size ? size : 1));
  if (bytes && zeroed) memset(bytes, 0, size);
  return bytes;
}

// Files.
std::map<std::string, std::string>& Files() {
  // Created on the first call, so the map is ready even if something asks for it while other
  // files' globals are still being set up. The other containers here follow the same pattern.
  static std::map<std::string, std::string> files;
  return files;
}
// A handle holds the file's name and not its bytes, so several handles on one file see each
// other's writes while each keeps its own position.
struct OpenFile {
  std::string path;  // folded
  uint32_t position;
};
// Owns the open handles. Its size is what OpenFileHandles reports, so a handle that is never
// closed shows up there.
std::set<OpenFile*>& FileHandles() {
  static std::set<OpenFile*> handles;
  return handles;
}
// Looks the address up in the set before anything reads through it, so null, INVALID_HANDLE_VALUE
// or a handle already closed gives null and no stray read.
OpenFile* FileOf(HANDLE handle) {
  OpenFile* file = static_cast<OpenFile*>(handle);
  return FileHandles().count(file) ? file : nullptr;
}

// Registry. A key's subkeys and values map folded names to their state; a null key is one
// decided to be absent.
struct Key {
  std::string path;  // folded, from the root
  // A name without an entry is still undecided. Subkey and ValueExists settle it at the first
  // question and record the answer here, so later questions agree with it.
  std::map<std::string, Key*> subkeys;
  std::map<std::string, bool> values;  // true: the value exists
  bool refusesWriting = false;
  bool refusesAll = false;
  // A deleted key stays allocated and stays in its parent's map, because open handles may still
  // point to it and its name must not be decided afresh. Callers of KeyOf and Descend have to test
  // this flag themselves.
  bool deleted = false;
};
// Owns every key in one flat list, so Reset can free each one once without walking the trees.
std::vector<Key*>& AllKeys() {
  static std::vector<Key*> keys;
  return keys;
}
// Indexed by the root handle minus 0x80000000, so HKEY_LOCAL_MACHINE is entry 2. The entries are
// null until Reset has run.
Key* Roots[4];
struct OpenKey {
  Key* key;
  // The rights asked for at opening. Setting and deleting values test them later, so a handle
  // opened for reading can't change values even on a key that would allow it.
  REGSAM access;
};
std::set<OpenKey*>& KeyHandles() {
  static std::set<OpenKey*> handles;
  return handles;
}

// An FNV-1a style hash of the text, started from the seed. The same seed, path and salt give the
// same answer in whatever order keys are asked for, which makes a run repeatable. The salt keeps
// the questions about one path independent: 1 for a key's properties, 2 for a key's existence, 3
// for a value's. The last shift mixes high bits into the low ones that callers test.
uint32_t Hash(const std::string& text, uint32_t salt) {
  uint32_t hash = 2166136261u ^ registrySeed ^ (salt * 0x9E3779B9u);
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash ^ (hash >> 15);
}

Key* NewKey(const std::string& path) {
  Key* key = new Key;
  key->path = path;
  AllKeys().push_back(key);
  const uint32_t hash = Hash(path, 1);
  // One key in eight refuses writing and one in 32 refuses everything, and no key gets both: a
  // hash ending in 0x21 has 1 in its low five bits, so it refuses all, and 1 in its low three, so
  // the first test fails. Windows 95, 98 and ME have no key security, hence the test for the NT
  // family.
  key->refusesWriting = ntFamily && (hash & 7) == 0;
  key->refusesAll = ntFamily && (hash & 31) == 1;
  // Content beyond what an uninstaller has recorded, present in about half of the keys. Bits 8 and
  // 9 are independent of those used for the refusals.
  if (hash & 0x100) key->values["KEPT VALUE"] = true;
  if (hash & 0x200) key->subkeys["KEPT KEY"] = nullptr;  // decided when asked for
  return key;
}

// The subkey of that name, deciding on first sight whether it exists.
Key* Subkey(Key* parent, const std::string& name) {
  const std::string folded = Folded(name);
  auto found = parent->subkeys.find(folded);
  // A key made earlier is returned even if it has been deleted.
  if (found != parent->subkeys.end() && found->second) return found->second;
  if (found != parent->subkeys.end() && found->first == "KEPT KEY" && !found->second) {
    // Listed from the start: it exists.
    found->second = NewKey(parent->path + "\\" + folded);
    return found->second;
  }
  // Decided earlier to be absent, and it stays so.
  if (found != parent->subkeys.end()) return nullptr;
  const std::string path = parent->path + "\\" + folded;
  // Three names in four exist. The null for the fourth is stored as well, so the answer holds for
  // the rest of the run.
  Key* key = (Hash(path, 2) & 3) != 0 ? NewKey(path) : nullptr;
  parent->subkeys[folded] = key;
  return key;
}

// Half of the names exist. The answer is stored, so a value found here also turns up in
// RegEnumValueA, and RegDeleteValueA and RegSetValueExA change it by overwriting the entry.
bool ValueExists(Key* key, const std::string& name) {
  const std::string folded = Folded(name);
  auto found = key->values.find(folded);
  if (found != key->values.end()) return found->second;
  const bool exists = (Hash(key->path + "\\" + folded, 3) & 1) != 0;
  key->values[folded] = exists;
  return exists;
}

// Accepts a root handle or one still in the open set; anything else gives null. A deleted key is
// returned like any other.
Key* KeyOf(HKEY handle) {
  const ULONG_PTR value = reinterpret_cast<ULONG_PTR>(handle);
  if (value >= 0x80000000u && value <= 0x80000003u) return Roots[value - 0x80000000u];
  OpenKey* open = reinterpret_cast<OpenKey*>(handle);
  return KeyHandles().count(open) ? open->key : nullptr;
}

// Reads through the handle without looking it up, so it may be called only after KeyOf has
// accepted the same handle. The roots can be read and written without being opened.
REGSAM AccessOf(HKEY handle) {
  const ULONG_PTR value = reinterpret_cast<ULONG_PTR>(handle);
  if (value >= 0x80000000u && value <= 0x80000003u) return KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
  return reinterpret_cast<OpenKey*>(handle)->access;
}

// The key at a path of names separated by backslashes below key; null when one is missing.
Key* Descend(Key* key, const char* subkey) {
  // A null or empty path leads back to the key itself.
  std::string rest = subkey ? subkey : "";
  size_t start = 0;
  // For "A\B" start takes the values 0, 2 and 4, and 4 is past the size of 3, which ends the loop.
  // Empty names, from a doubled or trailing backslash, are skipped. Each name on the way is
  // decided by Subkey, so even a failed lookup can add entries.
  while (key && start <= rest.size()) {
    size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    if (end > start) key = Subkey(key, rest.substr(start, end - start));
    start = end + 1;
  }
  return key;
}

// Null entries and deleted subkeys don't count, so a parent becomes deletable once its subkeys
// have been deleted one by one.
bool HasLiveSubkey(Key* key) {
  for (auto& entry : key->subkeys) {
    if (entry.second && !entry.second->deleted) return true;
  }
  return false;
}

// Marks the whole tree, so that handles still open on keys further down also get
// ERROR_KEY_DELETED.
void MarkDeleted(Key* key) {
  key->deleted = true;
  for (auto& entry : key->subkeys) {
    if (entry.second) MarkDeleted(entry.second);
  }
}

// Counters that make handles of windows, fonts and the like unique and never null.
uintptr_t NextObject = 0x10000;
template <typename T>
T NewObject() {
  // The first handle is 0x10010, above the fixed handles 0x100 and 0x200 that other functions
  // return. Nothing lies at these addresses; they are only compared and passed around.
  NextObject += 16;
  return reinterpret_cast<T>(NextObject);
}

// What the system reads of a bitmap: the header, the colour table, and the pixel bits.
volatile uint8_t Sink;
// Reads each byte, so that a range longer than its buffer is really overrun here, where a memory
// checker can notice it. Storing the sum in a volatile variable keeps the compiler from dropping
// the loop.
void Touch(const void* bytes, uint64_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  uint8_t sum = 0;
  for (uint64_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + p[i]);
  Sink = sum;
}

// Works out from the header how many bytes the system would read and reads them. False means that
// the dimensions describe no picture, and the callers then report failure.
bool ReadsOfBitmap(const BITMAPINFO* info, const void* bits) {
  BITMAPINFOHEADER header;
  // Copied out because the header may lie at any address within a block of bytes, aligned or not.
  memcpy(&header, info, sizeof header);
  Touch(info, header.biSize < sizeof header ? sizeof header : header.biSize);
  uint64_t colours = 0;
  if (header.biBitCount <= 8) {
    // With no count given, a palette has all the colours its depth allows: 16 for 4 bits per
    // pixel, 256 for 8. Deeper bitmaps need no table, but BI_BITFIELDS puts three colour masks in
    // its place.
    colours = header.biClrUsed ? header.biClrUsed : (1u << header.biBitCount);
  } else {
    colours = header.biClrUsed;
    if (header.biCompression == BI_BITFIELDS) colours += 3;
  }
  // The table begins after the header's own stated size, which can exceed 40. The 64-bit count
  // keeps the multiplication by 4 from wrapping.
  Touch(reinterpret_cast<const uint8_t*>(info) + header.biSize, 4 * colours);
  if (header.biWidth <= 0 || header.biHeight == 0) return false;
  uint64_t pixels = 0;
  if (header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4) {
    pixels = header.biSizeImage;
  } else {
    // Widened before the sign is changed, since the lowest 32-bit height has no positive
    // counterpart in 32 bits.
    const uint64_t rows = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight)
                                              : header.biHeight;
    // Rows are padded to whole 32-bit words. A width of 2 at 24 bits gives (48 + 31) / 32 = 2
    // words, so 8 bytes per row and 16 for two rows.
    pixels = ((static_cast<uint64_t>(header.biWidth) * header.biBitCount + 31) / 32) * 4 * rows;
  }
  Touch(bits, pixels);
  return true;
}

}  // namespace

// The settings go back first because NewKey reads them when the roots are made below. As a result
// the extra value and key of a root follow from seed 0, whatever seed is set afterwards. Handles
// and keys left from the last run are freed, so addresses from before are no longer valid; memory
// blocks and the object counter are not touched.
void Reset() {
  ntFamily = true;
  dotsPerInch = 96;
  windowsDirectory = "C:\\WINDOWS";
  shortReads = false;
  registrySeed = 0;
  Files().clear();
  for (OpenFile* file : FileHandles()) delete file;
  FileHandles().clear();
  for (OpenKey* key : KeyHandles()) delete key;
  KeyHandles().clear();
  for (Key* key : AllKeys()) delete key;
  AllKeys().clear();
  for (int root = 0; root < 4; ++root) {
    Roots[root] = nullptr;
    Roots[root] = NewKey(std::string("ROOT") + static_cast<char>('0' + root));
    // A root is reachable whatever the hash of its path says; otherwise a seed could shut off
    // everything below it.
    Roots[root]->refusesWriting = false;
    Roots[root]->refusesAll = false;
  }
  LastError = 0;
}

void PutFile(const std::string& path, const std::string& bytes) { Files()[Folded(path)] = bytes; }

int FileCount() { return static_cast<int>(Files().size()); }

// Leaves bytes unchanged when there is no such file.
bool GetFile(const std::string& path, std::string& bytes) {
  auto found = Files().find(Folded(path));
  if (found == Files().end()) return false;
  bytes = found->second;
  return true;
}

int OpenFileHandles() { return static_cast<int>(FileHandles().size()); }
int OpenKeyHandles() { return static_cast<int>(KeyHandles().size()); }

}  // namespace stand_in

using namespace stand_in;

// Memory.
HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
  uint8_t* data = NewBytes(bytes, (flags & GMEM_ZEROINIT) != 0);
  if (!(flags & GMEM_MOVEABLE)) return data;
  MovableBlock* block = new MovableBlock{data, bytes};
  // The record's address is even, so adding 1 sets the mark that MovableOf looks for.
  return reinterpret_cast<HGLOBAL>(reinterpret_cast<uintptr_t>(block) + 1);
}

HGLOBAL WINAPI GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags) {
  MovableBlock* block = MovableOf(memory);
  if (!block) abort();  // only movable blocks are reallocated here
  // A new block is taken even when the size shrinks or stays, so the bytes move on every call
  // while the handle remains valid. Growing from 8 to 12 bytes copies 8, and the last 4 are zero
  // only with GMEM_ZEROINIT.
  uint8_t* moved = NewBytes(bytes, (flags & GMEM_ZEROINIT) != 0);
  memcpy(moved, block->bytes, bytes < block->size ? bytes : block->size);
  free(block->bytes);
  block->bytes = moved;
  block->size = bytes;
  return memory;
}

LPVOID WINAPI GlobalLock(HGLOBAL memory) {
  MovableBlock* block = MovableOf(memory);
  // A fixed block's handle is already its address.
  return block ? block->bytes : memory;
}

// No lock count is kept. FALSE is also what the system returns when the last lock is released.
BOOL WINAPI GlobalUnlock(HGLOBAL) { return FALSE; }

HGLOBAL WINAPI GlobalFree(HGLOBAL memory) {
  MovableBlock* block = MovableOf(memory);
  if (block) {
    free(block->bytes);
    delete block;
  } else {
    free(memory);
  }
  return nullptr;
}

// Strings.
int WINAPI lstrlenA(LPCSTR text) { return text ? static_cast<int>(strlen(text)) : 0; }

LPSTR WINAPI lstrcatA(LPSTR to, LPCSTR from) { return strcat(to, from); }

int WINAPIV wsprintfA(LPSTR out, LPCSTR format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // The system's limit: 1024 characters.
  const int written = vsnprintf(out, 1025, format, arguments);
  va_end(arguments);
  return written;
}

int WINAPI MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  // The product of two 32-bit numbers fits in 64 bits, so only the final result needs a range
  // check.
  int64_t product = static_cast<int64_t>(number) * numerator;
  int64_t divisor = denominator;
  // Moves the sign to the product, because the rounding below looks only at the product's sign.
  // For -5 * 1 / 2 it computes (-5 - 1) / 2 = -3, and for 5 * 1 / 2 it gives 3.
  if (divisor < 0) {
    divisor = -divisor;
    product = -product;
  }
  // Rounded half away from zero, as the system does.
  const int64_t result = (product >= 0 ? product + divisor / 2 : product - divisor / 2) / divisor;
  if (result > INT32_MAX || result < INT32_MIN) return -1;
  return static_cast<int>(result);
}

// Files.
HANDLE WINAPI CreateFileA(LPCSTR path, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                          DWORD, HANDLE) {
  const std::string folded = Folded(path);
  if (disposition == OPEN_EXISTING && !Files().count(folded)) {
    LastError = ERROR_FILE_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
  }
  if (disposition == CREATE_NEW && Files().count(folded)) {
    LastError = ERROR_FILE_EXISTS;
    return INVALID_HANDLE_VALUE;
  }
  // Adds the file if it is missing and empties it if it exists. OPEN_EXISTING skips this, so its
  // bytes stay.
  if (disposition == CREATE_ALWAYS || disposition == CREATE_NEW) Files()[folded].clear();
  OpenFile* file = new OpenFile{folded, 0};
  FileHandles().insert(file);
  LastError = 0;
  return file;
}

BOOL WINAPI ReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED) {
  OpenFile* file = FileOf(handle);
  if (read) *read = 0;
  if (!file) return FALSE;
  const std::string& bytes = Files()[file->path];
  // A position at or past the end leaves nothing to read; the test also keeps the unsigned
  // subtraction from wrapping. Such a read succeeds with a count of 0, which is how callers
  // recognise the end of the file.
  uint32_t available = file->position < bytes.size() ? static_cast<uint32_t>(bytes.size()) - file->position : 0;
  // Halved before the limit is applied, so a request for 10 bytes with 3 left still gets all 3. A
  // count of 1 is left alone, so that a loop reading the remainder always moves on.
  if (shortReads && count > 1) count /= 2;
  if (count > available) count = available;
  memcpy(buffer, bytes.data() + file->position, count);
  file->position += count;
  if (read) *read = count;
  return TRUE;
}

BOOL WINAPI WriteFile(HANDLE handle, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED) {
  OpenFile* file = FileOf(handle);
  if (written) *written = 0;
  if (!file) return FALSE;
  std::string& bytes = Files()[file->path];
  // After a seek past the end, the gap is filled with zero bytes.
  if (bytes.size() < file->position) bytes.resize(file->position);
  // Overwrites what is there and extends the file where it ends: 3 bytes written at position 4 of
  // a 6-byte file replace the last 2 and leave it 7 bytes long.
  bytes.replace(file->position, count, static_cast<const char*>(buffer), count);
  file->position += count;
  if (written) *written = count;
  return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE handle, LPDWORD high) {
  OpenFile* file = FileOf(handle);
  if (high) *high = 0;
  return file ? static_cast<DWORD>(Files()[file->path].size()) : INVALID_FILE_SIZE;
}

DWORD WINAPI SetFilePointer(HANDLE handle, LONG distance, LONG* high, DWORD method) {
  OpenFile* file = FileOf(handle);
  if (high) *high = 0;
  if (!file) return INVALID_SET_FILE_POINTER;
  int64_t base = method == FILE_BEGIN ? 0 : method == FILE_CURRENT ? file->position
                                                                   : static_cast<int64_t>(Files()[file->path].size());
  // Added in 64 bits, so neither a negative distance nor a large one wraps. A refused position
  // leaves the old one in place; one past the end is accepted.
  int64_t position = base + distance;
  if (position < 0 || position > 0xFFFFFFFE) return INVALID_SET_FILE_POINTER;
  file->position = static_cast<uint32_t>(position);
  return file->position;
}

BOOL WINAPI FlushFileBuffers(HANDLE handle) { return FileOf(handle) != nullptr; }

BOOL WINAPI CloseHandle(HANDLE handle) {
  OpenFile* file = FileOf(handle);
  if (!file) return FALSE;
  FileHandles().erase(file);
  delete file;
  return TRUE;
}

DWORD WINAPI GetFileAttributesA(LPCSTR path) {
  return Files().count(Folded(path)) ? FILE_ATTRIBUTE_NORMAL : INVALID_FILE_ATTRIBUTES;
}

// Only tells whether the file exists: the attributes are not stored, and GetFileAttributesA goes
// on reporting a normal file.
BOOL WINAPI SetFileAttributesA(LPCSTR path, DWORD) { return Files().count(Folded(path)) != 0; }

BOOL WINAPI DeleteFileA(LPCSTR path) { return Files().erase(Folded(path)) != 0; }

// The stand-in's files lie in no folders that could be removed.
BOOL WINAPI RemoveDirectoryA(LPCSTR) {
  SetLastError(ERROR_PATH_NOT_FOUND);
  return FALSE;
}

BOOL WINAPI CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) {
  const auto source = Files().find(Folded(from));
  if (source == Files().end()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (failIfExists && Files().count(Folded(to))) {
    SetLastError(ERROR_FILE_EXISTS);
    return FALSE;
  }
  const std::string bytes = source->second;
  Files()[Folded(to)] = bytes;
  return TRUE;
}

// Short names are the long ones, for files that exist under names a file system can hold.
DWORD WINAPI GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size) {
  if (!Files().count(Folded(longPath))) {
    LastError = ERROR_FILE_NOT_FOUND;
    return 0;
  }
  for (const char* p = longPath; *p; ++p) {
    // Control characters and these signs can't occur in a Windows file name, although the
    // in-memory map accepts them, so such a path has no short form.
    if (static_cast<unsigned char>(*p) < 0x20 || strchr("\"<>|?*", *p)) return 0;
  }
  const DWORD length = static_cast<DWORD>(strlen(longPath));
  // The size needed counts the NUL and the length returned on success doesn't: for a path of 10
  // characters, a buffer of 10 yields 11 and one of 11 yields 10.
  if (length + 1 > size) return length + 1;
  memcpy(shortPath, longPath, length + 1);
  return length;
}

DWORD WINAPI GetTempPathA(DWORD size, LPSTR buffer) {
  const char path[] = "C:\\TEMP\\";
  if (sizeof path > size) return sizeof path;
  memcpy(buffer, path, sizeof path);
  return sizeof path - 1;
}

UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  const UINT length = static_cast<UINT>(windowsDirectory.size());
  // A directory of 259 characters just fits a buffer of 260. One of 260 characters returns 261 and
  // leaves the buffer untouched.
  if (length + 1 > size) return length + 1;
  memcpy(buffer, windowsDirectory.c_str(), length + 1);
  return length;
}

UINT WINAPI GetSystemDirectoryA(LPSTR buffer, UINT size) {
  // Fixed, whatever windowsDirectory is set to.
  const char path[] = "C:\\WINDOWS\\SYSTEM";
  if (sizeof path > size) return sizeof path;
  memcpy(buffer, path, sizeof path);
  return sizeof path - 1;
}

// A rename, as the system makes it: never onto a file that exists.
BOOL WINAPI MoveFileA(LPCSTR existing, LPCSTR newName) {
  const std::string from = Folded(existing), to = Folded(newName);
  if (!Files().count(from)) {
    LastError = ERROR_FILE_NOT_FOUND;
    return FALSE;
  }
  if (Files().count(to)) {
    LastError = ERROR_ALREADY_EXISTS;
    return FALSE;
  }
  std::string bytes = Files()[from];
  Files().erase(from);
  Files()[to] = bytes;
  return TRUE;
}

// Refuses every request, including a move delayed until the restart, so callers take their failure
// path.
BOOL WINAPI MoveFileExA(LPCSTR, LPCSTR, DWORD) { return FALSE; }

// The process and the system.
DWORD WINAPI GetLastError() { return LastError; }
void WINAPI SetLastError(DWORD error) { LastError = error; }
// A constant clock keeps runs repeatable; the time between two calls is always 0.
DWORD WINAPI GetTickCount() { return 1000; }

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA version) {
  // As on the system, a structure whose size was not filled in is refused.
  if (version->dwOSVersionInfoSize != sizeof *version) return FALSE;
  version->dwMajorVersion = 4;
  // Gives version 4.0 on the NT platform or 4.10, the number of Windows 98, on the other.
  version->dwMinorVersion = ntFamily ? 0 : 10;
  version->dwBuildNumber = 1381;
  version->dwPlatformId = ntFamily ? VER_PLATFORM_WIN32_NT : VER_PLATFORM_WIN32_WINDOWS;
  version->szCSDVersion[0] = 0;
  return TRUE;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR) { return reinterpret_cast<HMODULE>(0x400000); }
HMODULE WINAPI LoadLibraryA(LPCSTR) { return nullptr; }
BOOL WINAPI FreeLibrary(HMODULE) { return TRUE; }
// The readers search no folder: no search is ever open to end.
BOOL WINAPI FindClose(HANDLE) { return TRUE; }
// No function is looked up at run time: every system here is one that lacks it.
FARPROC WINAPI GetProcAddress(HMODULE, LPCSTR) { return nullptr; }

// Registry.
LONG WINAPI RegOpenKeyExA(HKEY parent, LPCSTR subkey, DWORD, REGSAM access, PHKEY result) {
  *result = nullptr;
  Key* key = KeyOf(parent);
  if (!key) return ERROR_INVALID_HANDLE;
  // A handle outlives the deletion of its key, but nothing can be opened through it any more.
  if (key->deleted) return ERROR_KEY_DELETED;
  key = Descend(key, subkey);
  if (!key || key->deleted) return ERROR_FILE_NOT_FOUND;
  if (key->refusesAll) return ERROR_ACCESS_DENIED;
  // Only opening with a right to write is refused; the same key still opens for reading.
  if (key->refusesWriting && (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY))) {
    return ERROR_ACCESS_DENIED;
  }
  OpenKey* open = new OpenKey{key, access};
  KeyHandles().insert(open);
  *result = reinterpret_cast<HKEY>(open);
  return ERROR_SUCCESS;
}

LONG WINAPI RegCloseKey(HKEY handle) {
  const ULONG_PTR value = reinterpret_cast<ULONG_PTR>(handle);
  // Roots never enter the open set, so closing one succeeds and changes no count.
  if (value >= 0x80000000u && value <= 0x80000003u) return ERROR_SUCCESS;
  OpenKey* open = reinterpret_cast<OpenKey*>(handle);
  // erase returns 0 for a handle that is unknown or already closed, which keeps the record from
  // being freed twice.
  if (!KeyHandles().erase(open)) return ERROR_INVALID_HANDLE;
  delete open;
  return ERROR_SUCCESS;
}

LONG WINAPI RegDeleteKeyA(HKEY parent, LPCSTR subkey) {
  Key* key = KeyOf(parent);
  if (!key) return ERROR_INVALID_HANDLE;
  if (key->deleted) return ERROR_KEY_DELETED;
  // Descend would turn an empty path into the handle's own key, so it is refused before it gets
  // there.
  if (!subkey || !*subkey) return ERROR_ACCESS_DENIED;
  Key* target = Descend(key, subkey);
  if (!target || target->deleted) return ERROR_FILE_NOT_FOUND;
  // The NT family deletes only keys without subkeys; Windows 95, 98 and ME the whole tree.
  if (ntFamily && (HasLiveSubkey(target) || target->refusesWriting || target->refusesAll)) {
    return ERROR_ACCESS_DENIED;
  }
  MarkDeleted(target);
  return ERROR_SUCCESS;
}

LONG WINAPI RegDeleteValueA(HKEY handle, LPCSTR name) {
  Key* key = KeyOf(handle);
  if (!key) return ERROR_INVALID_HANDLE;
  if (key->deleted) return ERROR_KEY_DELETED;
  if (!(AccessOf(handle) & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  const std::string folded = Folded(name ? name : "");
  if (!ValueExists(key, folded)) return ERROR_FILE_NOT_FOUND;
  // Stored as false and not erased: an erased name would be undecided again, and ValueExists could
  // bring it back from the hash.
  key->values[folded] = false;
  return ERROR_SUCCESS;
}

// The stand-in's values are names without data: a query finds one with none.
LONG WINAPI RegQueryValueExA(HKEY handle, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE,
                             LPDWORD size) {
  Key* key = KeyOf(handle);
  if (!key) return ERROR_INVALID_HANDLE;
  if (key->deleted) return ERROR_KEY_DELETED;
  if (!ValueExists(key, Folded(name ? name : ""))) return ERROR_FILE_NOT_FOUND;
  if (type) *type = 0;
  if (size) *size = 0;
  return ERROR_SUCCESS;
}

LONG WINAPI RegSetValueExA(HKEY handle, LPCSTR name, DWORD, DWORD, const BYTE*, DWORD) {
  Key* key = KeyOf(handle);
  if (!key) return ERROR_INVALID_HANDLE;
  if (key->deleted) return ERROR_KEY_DELETED;
  if (!(AccessOf(handle) & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  key->values[Folded(name ? name : "")] = true;
  return ERROR_SUCCESS;
}

namespace {

LONG EnumName(const std::string& name, LPSTR out, LPDWORD size) {
  // On entry *size is the capacity with the NUL, so "KEPT KEY" with its 8 characters needs 9. A
  // short buffer leaves both name and size unchanged.
  if (name.size() + 1 > *size) return ERROR_MORE_DATA;
  memcpy(out, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

}  // namespace

LONG WINAPI RegEnumKeyExA(HKEY handle, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD,
                          LPSTR, LPDWORD, void*) {
  Key* key = KeyOf(handle);
  if (!key) return ERROR_INVALID_HANDLE;
  if (key->deleted) return ERROR_KEY_DELETED;
  for (auto& entry : key->subkeys) {
    // A kept key listed but not yet made is made now, so that its deleted flag can be tested. This
    // fills an existing map entry and inserts none, so the loop can go on.
    Key* subkey = entry.first == "KEPT KEY" && !entry.second ? Subkey(key, entry.first) : entry.second;
    if (!subkey || subkey->deleted) continue;
    // The index counts live subkeys only. Deleting the one at index 0 moves the next one to 0, so
    // a caller that deletes while enumerating must not advance the index. Names not yet decided
    // are not listed.
    if (index-- == 0) return EnumName(entry.first, name, nameSize);
  }
  return ERROR_NO_MORE_ITEMS;
}

LONG WINAPI RegEnumValueA(HKEY handle, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD,
                          LPDWORD type, LPBYTE, LPDWORD) {
  Key* key = KeyOf(handle);
  if (!key) return ERROR_INVALID_HANDLE;
  if (key->deleted) return ERROR_KEY_DELETED;
  for (auto& entry : key->values) {
    if (!entry.second) continue;
    if (index-- == 0) {
      if (type) *type = REG_DWORD;
      return EnumName(entry.first, name, nameSize);
    }
  }
  return ERROR_NO_MORE_ITEMS;
}

// Windows, resources and drawing: handles, and the reads the system would make.
int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
  Touch(text, strlen(text));
  Touch(caption, strlen(caption));
  return IDOK;
}

HWND WINAPI CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD, int, int, int, int,
                            HWND, HMENU, HINSTANCE, LPVOID) {
  Touch(className, strlen(className));
  // A window may have no text. No window procedure is called: creating a window sends no messages
  // here.
  if (windowName) Touch(windowName, strlen(windowName));
  return NewObject<HWND>();
}
BOOL WINAPI DestroyWindow(HWND) { return TRUE; }
BOOL WINAPI ShowWindow(HWND, int) { return TRUE; }
HWND WINAPI SetFocus(HWND) { return nullptr; }
LRESULT WINAPI SendMessageA(HWND, UINT, WPARAM, LPARAM) { return 0; }
LONG WINAPI SetWindowLongA(HWND, int, LONG) { return 0; }
WORD WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass) {
  Touch(windowClass->lpszClassName, strlen(windowClass->lpszClassName));
  // Any value but 0 means that the class was registered.
  return 1;
}
HWND WINAPI GetDesktopWindow() { return reinterpret_cast<HWND>(0x100); }
// Every window, whatever its handle, covers the whole screen of 1024 x 768.
BOOL WINAPI GetWindowRect(HWND, LPRECT rect) {
  *rect = RECT{0, 0, 1024, 768};
  return TRUE;
}
BOOL WINAPI SystemParametersInfoA(UINT action, UINT, LPVOID value, UINT) {
  if (action != SPI_GETWORKAREA) return FALSE;
  *static_cast<RECT*>(value) = RECT{0, 0, 1024, 740};
  return TRUE;
}
int WINAPI GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return 1024;
    case SM_CYSCREEN: return 768;
    case SM_CYCAPTION: return 19;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    default: return 0;
  }
}
// A grey that differs by index: 15 gives 0x00F0F0F0.
DWORD WINAPI GetSysColor(int index) { return 0x00101010u * static_cast<DWORD>(index); }
HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR) { return NewObject<HCURSOR>(); }
HICON WINAPI LoadIconA(HINSTANCE, LPCSTR) { return NewObject<HICON>(); }
HANDLE WINAPI LoadImageA(HINSTANCE, LPCSTR name, UINT, int, int, UINT flags) {
  if (!(flags & LR_LOADFROMFILE)) return nullptr;
  std::string bytes;
  // An icon file starts with reserved 0, type 1 and at least one entry.
  if (!GetFile(name, bytes) || bytes.size() < 6 || bytes.compare(0, 4, std::string("\0\0\1\0", 4)) != 0) {
    return nullptr;
  }
  return NewObject<HANDLE>();
}
BOOL WINAPI DestroyIcon(HICON) { return TRUE; }
HDC WINAPI GetDC(HWND) { return NewObject<HDC>(); }
int WINAPI ReleaseDC(HWND, HDC) { return 1; }
int WINAPI GetDeviceCaps(HDC, int index) { return index == LOGPIXELSY ? dotsPerInch : 0; }
HDC WINAPI CreateCompatibleDC(HDC) { return NewObject<HDC>(); }
BOOL WINAPI DeleteDC(HDC) { return TRUE; }
HBITMAP WINAPI CreateCompatibleBitmap(HDC, int width, int height) {
  // An empty size gives null, so callers' handling of a failed bitmap is reached.
  return width > 0 && height > 0 ? NewObject<HBITMAP>() : nullptr;
}
HBITMAP WINAPI CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                              const BITMAPINFO* info, UINT) {
  Touch(header, sizeof *header);
  // Without CBM_INIT the system creates the bitmap uninitialised and doesn't look at the pixels,
  // so they are not read here either.
  if (init & CBM_INIT) {
    if (!ReadsOfBitmap(info, bits)) return nullptr;
  }
  return NewObject<HBITMAP>();
}
int WINAPI StretchDIBits(HDC, int, int, int, int, int, int, int, int sourceHeight,
                         const void* bits, const BITMAPINFO* info, UINT, DWORD) {
  // The number of rows on success and 0 on failure.
  return ReadsOfBitmap(info, bits) ? sourceHeight : 0;
}
// Stands for the object selected before; it is never null, so the call counts as successful.
HGDIOBJ WINAPI SelectObject(HDC, HGDIOBJ) { return NewObject<HGDIOBJ>(); }
BOOL WINAPI DeleteObject(HGDIOBJ) { return TRUE; }
HGDIOBJ WINAPI GetStockObject(int) { return reinterpret_cast<HGDIOBJ>(0x200); }
HBRUSH WINAPI CreateSolidBrush(COLORREF) { return NewObject<HBRUSH>(); }
int WINAPI SetStretchBltMode(HDC, int) { return 1; }
HFONT WINAPI CreateFontA(int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                         DWORD, LPCSTR face) {
  Touch(face, strlen(face));
  return NewObject<HFONT>();
}
