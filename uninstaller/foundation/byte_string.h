// ByteString: the uninstaller's one string and buffer type.
//
// Length-counted and binary-safe. The bytes live in one movable global memory block, locked
// while the object lives and unlocked only around each reallocation; any address taken from the
// string is invalid after the next change. The block is allocated at the first byte the string
// needs, at first exactly that size; when it must grow, it at least doubles, and it keeps its
// size when the string gets shorter, so that a string reused item after item, or grown a piece
// at a time, reallocates only now and then. CStr writes a NUL after the last byte, growing the
// block when there is no room for it.
//
// A string can also borrow a range of another string's bytes (Borrow): it reads them in place,
// without a copy, and takes a block of its own, with a copy of them, at its first change.
//
// Out-of-range arguments are never errors: reads answer 0xFF or -1, line reads answer
// "Out of bounds" or "Invalid param", and refused edits leave the string unchanged.
#pragma once

#include <windows.h>

#include <stdint.h>

// Whether count bytes from start lie inside a length of bytes, without a sum that could wrap.
inline bool RangeFits(uint32_t start, uint32_t count, uint32_t length) {
  return count <= length && start <= length - count;
}

class ByteString {
public:
  // An empty string. Out of line: each string made at run time calls it rather than clearing
  // its four fields in place.
  __attribute__((noinline)) ByteString();
  // The same empty string as a constant: a string defined at namespace scope with it needs no
  // code at the start of the program.
  enum Constant { kConstant };
  constexpr explicit ByteString(Constant)
      : length_(0), block_(nullptr), data_(nullptr), capacity_(0) {}
  explicit ByteString(const char* text);
  ByteString(const ByteString& other);
  ~ByteString();
  ByteString& operator=(const ByteString& other) { return Assign(other); }

  uint32_t Length() const { return length_; }
  // Address of the first byte; may be null when the string is empty.
  const uint8_t* Data() const { return data_; }
  // Writable address of the bytes, for in-place transforms; invalid after the next change. A
  // borrowed string takes its own copy first.
  uint8_t* MutableData();

  // Reads count bytes of owner from start in place (start + count <= owner's length), until this
  // string's first change. The owner must stay unchanged and alive as long as this string reads
  // them.
  void Borrow(const ByteString& owner, uint32_t start, uint32_t count);
  // Makes the string newLength bytes long, keeping its bytes up to there; bytes added are 0.
  // False, the string unchanged, when there is no memory for them.
  bool SetLength(uint32_t newLength);

  ByteString& Assign(const char* text);  // null text: empty string
  ByteString& Assign(const ByteString& other);
  ByteString& AssignBytes(const void* bytes, uint32_t count);

  uint8_t ByteAt(uint32_t position) const;  // 0xFF past the end
  bool IsValidIndex(int32_t position) const;

  ByteString& AppendByte(uint8_t value);
  // count != 0: exactly count bytes (NULs included); count 0: the text up to its NUL.
  ByteString& AppendText(const char* text, uint32_t count);
  ByteString& Append(const ByteString& other);
  // The text up to its NUL; nothing for a null text.
  ByteString& Append(const char* text);
  // The other string's bytes, then CR LF: a line of a list.
  ByteString& AppendLine(const ByteString& other);

  bool Equals(const ByteString& other, bool exact) const;
  bool Equals(const char* text, bool exact) const;

  ByteString& Erase(uint32_t position, uint32_t count);
  ByteString& EraseText(const char* text, uint32_t start, uint32_t count, bool exact);
  ByteString& InsertByte(uint8_t value, uint32_t position);
  ByteString& InsertText(const char* text, uint32_t position, uint32_t count);

  int32_t FindByte(uint8_t value, uint32_t start) const;
  int32_t FindLastByte(uint8_t value) const;  // -1 when there is none
  int32_t FindText(const char* text, uint32_t start, bool exact) const;
  // Last occurrence at or before start; start 0 searches the whole string from its end.
  int32_t FindTextBackward(const char* text, uint32_t start, bool exact) const;

  int32_t ReadBE16(uint32_t position) const;  // -1 unless position + 1 < length
  int32_t ReadBE32(uint32_t position) const;  // -1 unless position + 3 < length

  // Next CR LF-terminated line from *cursor into output; see byte_string.cpp.
  ByteString& ReadLine(int32_t* cursor, ByteString& output, bool binary) const;

  // One shared result object, overwritten by every call: copy it at once.
  // An overrunning range yields a copy of the whole string.
  ByteString& Substring(uint32_t start, uint32_t count) const;

  // NUL-terminated view, valid until the next change of this string.
  char* CStr();
  void ToUpper();

  // Replaces the contents by the file's bytes from offset on, at most maxBytes of them (0: all):
  // a FileReadResult. Nothing to read leaves the string empty.
  int ReadFromFile(const char* path, uint32_t offset, uint32_t maxBytes);
  // Creates or replaces the file with the string's bytes: a FileWriteResult, FileWrittenWhole
  // when every byte was written, flushed and the file closed without an error. With CREATE_NEW
  // as the creation, a file that exists already is left as it is (FileWriteNameTaken).
  int WriteToFile(const char* path, DWORD creation = CREATE_ALWAYS) const;

private:
  // Room for at least needed bytes in a block of the string's own, the bytes kept; false when
  // there is no memory for it.
  bool Reserve(uint32_t needed);
  bool Borrowed() const { return !block_ && data_; }
  void Replace(uint32_t position, uint32_t removeCount, const void* bytes, uint32_t insertCount);
  void Release();

  uint32_t length_;
  HGLOBAL block_;   // null until the string first needs one, and while it borrows
  uint8_t* data_;   // locked address of block_, the borrowed bytes, or null
  uint32_t capacity_;  // size of block_
};

enum FileReadResult {
  FileReadWhole = 1,
  FileReadShort = -1,       // fewer bytes read than asked for, or no memory for them
  FileReadNothing = -2,     // an empty file, or an offset at or past its end
  FileReadCannotOpen = -3,  // the string stays as it was
};
enum FileWriteResult {
  FileWrittenWhole = 1,
  FileWrittenShort = -2,
  FileWriteCannotCreate = -3,
  FileWriteNameTaken = -4,
};

// Case folding used by every comparison whose exact flag is false: a-z and the Latin-1 letters
// a-ring, a-diaeresis and o-diaeresis; no locale is consulted.
uint8_t FoldByte(uint8_t value);

// Replaces the first "%s" of target by text; false (target unchanged) when there is none.
bool FillPlaceholder(ByteString& target, const char* text);
