#include "byte_string.h"

#include "global_block.h"
#include "handle_owners.h"

#include <string.h>

namespace {

uint32_t TextLength(const char* text) { return text ? static_cast<uint32_t>(strlen(text)) : 0; }

bool BytesEqual(const uint8_t* a, const uint8_t* b, uint32_t count, bool exact) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t x = exact ? a[i] : FoldByte(a[i]);
    const uint8_t y = exact ? b[i] : FoldByte(b[i]);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// Folds a to z and three byte values above ASCII (0xE4 becomes 0xC4); other bytes stay as they
// are, so comparisons that ignore case still tell them apart.
uint8_t FoldByte(uint8_t value) {
  if (value >= 'a' && value <= 'z') return static_cast<uint8_t>(value - 0x20);
  if (value == 0xE5 || value == 0xE4 || value == 0xF6) return static_cast<uint8_t>(value - 0x20);
  return value;
}

__attribute__((noinline)) ByteString::ByteString() : ByteString(kConstant) {}

ByteString::ByteString(const char* text) : ByteString() { Assign(text); }

// The copy gets its own block even where other is only a view.
ByteString::ByteString(const ByteString& other) : ByteString() { Assign(other); }

ByteString::~ByteString() { Release(); }

// A view has no block to free: only its pointer is dropped, and the owner's bytes stay.
void ByteString::Release() {
  if (block_) {
    GlobalUnlock(block_);
    GlobalFree(block_);
  }
  block_ = nullptr;
  data_ = nullptr;
  length_ = 0;
  capacity_ = 0;
}

// The first block is exactly what is needed; a block that must grow at least doubles, so that a
// string grown a piece at a time is reallocated a logarithmic number of times.
bool ByteString::Reserve(uint32_t needed) {
  if (block_ && capacity_ >= needed) return true;
  if (!block_ && !data_ && needed == 0) return true;
  uint32_t size = needed;
  if (block_ && capacity_ <= 0x7FFFFFFFu && capacity_ * 2 > size) size = capacity_ * 2;
  // A borrowed string has no block yet: it gets a new one, with a copy of the borrowed bytes.
  const bool borrowed = Borrowed();
  if (borrowed && size < length_) size = length_;
  if (block_) GlobalUnlock(block_);
  HGLOBAL block = ResizeGlobalBlock(block_, capacity_, size);
  uint8_t* data = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
  if (!data) {  // out of memory: the string stays as it was
    if (block && block != block_) GlobalFree(block);
    if (!borrowed) data_ = block_ ? static_cast<uint8_t*>(GlobalLock(block_)) : nullptr;
    return false;
  }
  if (borrowed) memcpy(data, data_, length_);
  block_ = block;
  data_ = data;
  capacity_ = size;
  return true;
}

// Replaces removeCount bytes at position (position + removeCount <= length) by insertCount
// bytes. The inserted bytes may point into this string itself.
void ByteString::Replace(uint32_t position, uint32_t removeCount, const void* bytes,
                         uint32_t insertCount) {
  ByteString ownCopy;  // takes a block only when the bytes are this string's own
  const uintptr_t from = reinterpret_cast<uintptr_t>(bytes);
  const uintptr_t begin = reinterpret_cast<uintptr_t>(data_);
  // A view has capacity 0, so its length gives the extent. Without the copy, appending a string to
  // itself would read from a block that Reserve may have moved.
  const uint32_t extent = length_ > capacity_ ? length_ : capacity_;
  if (insertCount && data_ && from >= begin && from <= begin + extent) {
    ownCopy.Replace(0, 0, bytes, insertCount);
    bytes = ownCopy.data_;
  }
  // Replacing a whole view needs none of its bytes, so it is let go here instead of being copied
  // by Reserve first.
  if (Borrowed() && removeCount == length_) {
    data_ = nullptr;  // nothing of the borrowed bytes stays
    length_ = 0;
    position = 0;
    removeCount = 0;
  }
  // Replacing 2 bytes at position 1 of "abcdef" by 3 gives a tail of 3 and a new length of 7;
  // "def" moves from 3 to 4, an overlap that needs memmove.
  const uint32_t tail = length_ - position - removeCount;
  const uint32_t newLength = length_ - removeCount + insertCount;
  if (newLength == 0) {
    // An own block is kept for the next use.
    length_ = 0;
    if (Borrowed()) data_ = nullptr;
    return;
  }
  if (!Reserve(newLength)) return;
  memmove(data_ + position + insertCount, data_ + position + removeCount, tail);
  if (insertCount) memcpy(data_ + position, bytes, insertCount);
  length_ = newLength;
}

uint8_t* ByteString::MutableData() {
  // Writing through a view would change the owner's bytes, hence the copy first.
  if (Borrowed()) Reserve(length_);
  return data_;
}

void ByteString::Borrow(const ByteString& owner, uint32_t start, uint32_t count) {
  Release();
  if (count == 0 || !RangeFits(start, count, owner.length_)) return;
  data_ = owner.data_ + start;
  length_ = count;
}

bool ByteString::SetLength(uint32_t newLength) {
  if (newLength > length_) {
    if (!Reserve(newLength)) return false;
    // Bytes left over from before an earlier shortening are cleared too: going from 5 to 2 and
    // back to 5 leaves zeros at 2 to 4.
    memset(data_ + length_, 0, newLength - length_);
  }
  length_ = newLength;
  if (length_ == 0 && Borrowed()) data_ = nullptr;
  return true;
}

ByteString& ByteString::Assign(const char* text) { return AssignBytes(text, TextLength(text)); }

ByteString& ByteString::Assign(const ByteString& other) {
  if (&other != this) AssignBytes(other.data_, other.length_);
  return *this;
}

ByteString& ByteString::AssignBytes(const void* bytes, uint32_t count) {
  Replace(0, length_, bytes, bytes ? count : 0);
  return *this;
}

// 0xFF can also be a real byte; IsValidIndex tells the two apart.
uint8_t ByteString::ByteAt(uint32_t position) const {
  return position < length_ ? data_[position] : 0xFF;
}

bool ByteString::IsValidIndex(int32_t position) const {
  return position >= 0 && static_cast<uint32_t>(position) < length_;
}

ByteString& ByteString::AppendByte(uint8_t value) {
  Replace(length_, 0, &value, 1);
  return *this;
}

// A count of 0 means up to the NUL; any other count is taken as given, NUL bytes included.
ByteString& ByteString::AppendText(const char* text, uint32_t count) {
  if (text) Replace(length_, 0, text, count ? count : TextLength(text));
  return *this;
}

ByteString& ByteString::Append(const ByteString& other) {
  Replace(length_, 0, other.data_, other.length_);
  return *this;
}

ByteString& ByteString::Append(const char* text) { return AppendText(text, 0); }

ByteString& ByteString::AppendLine(const ByteString& other) {
  return Append(other).AppendText("\r\n", 2);
}

bool ByteString::Equals(const ByteString& other, bool exact) const {
  return length_ == other.length_ && BytesEqual(data_, other.data_, length_, exact);
}

bool ByteString::Equals(const char* text, bool exact) const {
  const uint32_t count = TextLength(text);
  return length_ == count && BytesEqual(data_, reinterpret_cast<const uint8_t*>(text), count, exact);
}

ByteString& ByteString::Erase(uint32_t position, uint32_t count) {
  if (RangeFits(position, count, length_)) Replace(position, count, nullptr, 0);
  return *this;
}

ByteString& ByteString::EraseText(const char* text, uint32_t start, uint32_t count, bool exact) {
  const uint32_t textLength = TextLength(text);
  if (textLength == 0) return *this;
  // A count of 0 wraps below zero on the first removal and so removes every occurrence; every
  // removal shortens the string, so the loop ends.
  int32_t found = FindText(text, start, exact);
  while (found != -1) {
    Erase(static_cast<uint32_t>(found), textLength);
    if (--count == 0) break;
    // The search goes on at the gap, where the following bytes now stand. A match formed across
    // the gap is not found: erasing "ab" from "aabb" leaves "ab".
    found = FindText(text, static_cast<uint32_t>(found), exact);
  }
  return *this;
}

ByteString& ByteString::InsertByte(uint8_t value, uint32_t position) {
  if (position <= length_) Replace(position, 0, &value, 1);
  return *this;
}

ByteString& ByteString::InsertText(const char* text, uint32_t position, uint32_t count) {
  if (text && position <= length_) Replace(position, 0, text, count ? count : TextLength(text));
  return *this;
}

int32_t ByteString::FindByte(uint8_t value, uint32_t start) const {
  for (uint32_t i = start; i < length_; ++i) {
    if (data_[i] == value) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t ByteString::FindLastByte(uint8_t value) const {
  for (uint32_t i = length_; i-- > 0;) {
    if (data_[i] == value) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t ByteString::FindText(const char* text, uint32_t start, bool exact) const {
  const uint32_t textLength = TextLength(text);
  // The order matters: start is known to be below length_ before it is subtracted, so the
  // difference cannot wrap.
  if (start >= length_ || textLength == 0 || textLength > length_ - start) return -1;
  const uint8_t* wanted = reinterpret_cast<const uint8_t*>(text);
  for (uint32_t p = start; p <= length_ - textLength; ++p) {
    if (BytesEqual(data_ + p, wanted, textLength, exact)) return static_cast<int32_t>(p);
  }
  return -1;
}

int32_t ByteString::FindTextBackward(const char* text, uint32_t start, bool exact) const {
  const uint32_t textLength = TextLength(text);
  if (textLength == 0 || textLength > length_ || start >= length_ ||
      textLength > length_ - start) {
    return -1;
  }
  const uint8_t* wanted = reinterpret_cast<const uint8_t*>(text);
  // A start of 0 means the last place where the text fits: 7 for 3 bytes in 10. Any other start is
  // the highest position tried; 8 would already have returned -1, since the text does not fit
  // there.
  for (uint32_t p = start != 0 ? start : length_ - textLength;; --p) {
    if (BytesEqual(data_ + p, wanted, textLength, exact)) return static_cast<int32_t>(p);
    // Tested before the decrement, as an unsigned p would wrap below 0.
    if (p == 0) break;
  }
  return -1;
}

int32_t ByteString::ReadBE16(uint32_t position) const {
  if (!RangeFits(position, 2, length_)) return -1;
  return (data_[position] << 8) | data_[position + 1];
}

int32_t ByteString::ReadBE32(uint32_t position) const {
  if (!RangeFits(position, 4, length_)) return -1;
  const uint32_t value = (static_cast<uint32_t>(data_[position]) << 24) |
                         (static_cast<uint32_t>(data_[position + 1]) << 16) |
                         (static_cast<uint32_t>(data_[position + 2]) << 8) | data_[position + 3];
  return static_cast<int32_t>(value);
}

// Lines end with CR LF. In text mode a line ends at its first NUL byte; a last line without
// CR LF is taken byte for byte in both modes. After a final CR LF the cursor equals the length,
// so loops that run while IsValidIndex(cursor) holds see no extra empty line.
ByteString& ByteString::ReadLine(int32_t* cursor, ByteString& output, bool binary) const {
  // Both messages arrive as if they were a line and the cursor stays put, so callers test
  // IsValidIndex before each call.
  if (!cursor) return output.Assign("Invalid param");
  if (!IsValidIndex(*cursor)) return output.Assign("Out of bounds");
  const uint32_t begin = static_cast<uint32_t>(*cursor);
  uint32_t lineEnd = length_;
  uint32_t next = length_;
  // Only the pair ends a line; a lone CR or LF stays in it. In "ab\r\ncd" the first line ends at 2
  // and the next starts at 4.
  for (uint32_t i = begin; i + 1 < length_; ++i) {
    if (data_[i] == '\r' && data_[i + 1] == '\n') {
      lineEnd = i;
      next = i + 2;
      break;
    }
  }
  // A text line is what a NUL-terminated view of it shows; the last line of a string, which
  // has no CR LF, is no exception, or its bytes after a NUL would count as text.
  uint32_t end = begin;
  if (binary) {
    end = lineEnd;
  } else {
    while (end < lineEnd && data_[end] != 0) ++end;
  }
  output.AssignBytes(data_ + begin, end - begin);
  *cursor = static_cast<int32_t>(next);
  return output;
}

namespace {
ByteString SubstringResult(ByteString::kConstant);  // Substring's one result object
}  // namespace

ByteString& ByteString::Substring(uint32_t start, uint32_t count) const {
  ByteString& result = SubstringResult;
  if (!RangeFits(start, count, length_)) return result.Assign(*this);
  return result.AssignBytes(data_ ? data_ + start : data_, count);
}

// Reserving one byte more also turns a view into an own copy, so the NUL does not land on the
// owner's next byte. The pointer holds until the string is next changed or destroyed.
char* ByteString::CStr() {
  static char empty[1];
  if (!Reserve(length_ + 1)) {
    empty[0] = 0;
    return empty;
  }
  data_[length_] = 0;
  return reinterpret_cast<char*>(data_);
}

// Each byte becomes exactly one byte, so positions found in the folded text hold in the original;
// FindLogOption relies on this.
void ByteString::ToUpper() {
  if (Borrowed()) Reserve(length_);
  for (uint32_t i = 0; i < length_; ++i) data_[i] = FoldByte(data_[i]);
}

int ByteString::ReadFromFile(const char* path, uint32_t offset, uint32_t maxBytes) {
  const HandleOwner file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) return FileReadCannotOpen;
  const DWORD size = SetFilePointer(file.Get(), 0, nullptr, FILE_END);
  // An offset at or past the end (or a size that cannot be found) leaves nothing to read.
  uint32_t count = size != INVALID_SET_FILE_POINTER && offset < size ? size - offset : 0;
  // Released only now, so a file that cannot be opened leaves the old contents in place.
  Release();
  if (count == 0) return FileReadNothing;
  SetFilePointer(file.Get(), static_cast<LONG>(offset), nullptr, FILE_BEGIN);
  // A limit of 0 means none: from offset 90 of a 100-byte file, 10 bytes are read, or 4 with a
  // limit of 4.
  if (maxBytes != 0 && count > maxBytes) count = maxBytes;
  if (!SetLength(count)) return FileReadShort;
  DWORD read = 0;
  if (!ReadFile(file.Get(), data_, count, &read, nullptr)) read = 0;
  // After a short read the length is still count, with zeros where nothing arrived.
  return read == count ? FileReadWhole : FileReadShort;
}

int ByteString::WriteToFile(const char* path, DWORD creation) const {
  const HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, creation,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? FileWriteNameTaken
                                                                        : FileWriteCannotCreate;
  }
  static const uint8_t nothing = 0;
  DWORD written = 0;
  // The bytes are in the file only once it is flushed and closed without an error.
  const bool whole = WriteFile(file, length_ ? data_ : &nothing, length_, &written, nullptr) &&
                     written == length_ && FlushFileBuffers(file);
  return CloseHandle(file) && whole ? FileWrittenWhole : FileWrittenShort;
}

// Only the first "%s" is filled, and a null or empty text just removes it. The text must not point
// into target, whose bytes shift in Erase before the insertion.
bool FillPlaceholder(ByteString& target, const char* text) {
  const int32_t found = target.FindText("%s", 0, true);
  if (found < 0) return false;
  target.Erase(static_cast<uint32_t>(found), 2);
  if (text && *text) target.InsertText(text, static_cast<uint32_t>(found), 0);
  return true;
}
