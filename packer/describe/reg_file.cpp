/*
 * Turns the bytes of a registry file into a list of entries, or into one error that names a line.
 * The bytes first become UTF-8 text, with the encoding chosen by the byte order mark. The text is
 * then split into trimmed lines, the header is checked, and each key line sets the root and path
 * that the value lines below it inherit. Value data is checked for its form and then dropped. The
 * first problem ends the reading, and the caller's list is replaced only when the whole file has
 * been read.
 */
#include "describe/reg_file.h"

#include <cctype>
#include <cstdint>

#include "block/readable_forms.h"
#include "describe/ascii_case.h"

namespace {

const char* const kHeader4 = "REGEDIT4";
const char* const kHeader5 = "Windows Registry Editor Version 5.00";

struct Failure {
  int line;
  std::string what;
};

// The line number, from 1, of the character at `end`: one more than the newlines before it. A
// newline at `end` itself still belongs to the line it closes.
int LineAt(const std::string& text, size_t end, char newline = '\n') {
  int line = 1;
  for (size_t i = 0; i < end && i < text.size(); ++i) line += text[i] == newline;
  return line;
}

// UTF-16 LE (after its byte order mark) to UTF-8.
bool Utf16ToUtf8(const std::string& bytes, std::string& out, Failure& failure) {
  if (bytes.size() % 2) {
    failure = {0, "a UTF-16 file has an odd number of bytes"};
    return false;
  }
  std::u16string units;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                   static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  int line = 1;
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t unit = units[i];
    if (unit == '\n') ++line;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // Each half of the pair carries 10 bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600. The ++i consumes the second half, which would otherwise be refused as unpaired in
      // the next round.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      failure = {line, "holds a UTF-16 surrogate without its pair"};
      return false;
    }
    if (unit == 0) {
      failure = {line, "holds a NUL character"};
      return false;
    }
    AppendUtf8(out, unit);
  }
  return true;
}

// The file as UTF-8 text.
bool Decode(const std::string& bytes, const CodePage& codePage, std::string& text,
            Failure& failure) {
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    return Utf16ToUtf8(bytes.substr(2), text, failure);
  }
  if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
    failure = {1, "is UTF-16 big-endian; the registry editor writes and reads UTF-16 LE"};
    return false;
  }
  // This comes after the UTF-16 marks and before the text forms: ASCII characters in UTF-16 have a
  // zero byte each, so UTF-16 without its mark is caught here instead of being read as ANSI text.
  const size_t nul = bytes.find('\0');
  if (nul != std::string::npos) {
    failure = {LineAt(bytes, nul), "holds a NUL byte (a UTF-16 file needs its byte order mark)"};
    return false;
  }
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text = bytes.substr(3);
    const size_t invalid = FindInvalidUtf8(text);
    if (invalid != std::string::npos) {
      failure = {LineAt(text, invalid), "is not UTF-8, although the file starts with its mark"};
      return false;
    }
    return true;
  }
  // ANSI text: every byte must have a character in the installation's code page.
  size_t start = 0;
  // Checking line by line serves the message only: a failure can name its line. The split at '\n'
  // is sound because the code pages are single-byte and agree with ASCII below 0x80. The text is
  // then decoded in one go.
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    if (!CanDecode(line, codePage)) {
      failure = {LineAt(bytes, start),
                 "holds a byte that code page " + codePage.Name() +
                     " has no character for; give the installation's code page with "
                     "--code-page"};
      return false;
    }
    start = end + 1;
  }
  text = DecodeText(bytes, codePage);
  return true;
}

// Removing '\r' here is what makes CRLF files work: the lines are split at '\n' alone, and the
// header comparison and the test for a trailing backslash look at the exact end of the line.
std::string TrimRight(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
  return text.substr(0, end);
}
std::string TrimLeft(const std::string& text) {
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  return text.substr(start);
}

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// A quoted string at text[at] ('"'); `at` moves past its closing quote. \\ and \" are the
// escapes; a backslash before any other character stands for itself.
bool QuotedString(const std::string& text, size_t& at, std::string& out) {
  out.clear();
  for (size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
      out += text[++i];
    } else if (text[i] == '"') {
      at = i + 1;
      return true;
    } else {
      out += text[i];
    }
  }
  return false;
}

// Value data: "string", dword:XXXXXXXX, hex:bytes, hex(N):bytes. "" when well formed, else
// what is wrong.
std::string CheckData(const std::string& data) {
  if (!data.empty() && data[0] == '"') {
    size_t at = 0;
    std::string text;
    if (!QuotedString(data, at, text)) return "the string has no closing quote";
    if (at != data.size()) return "text follows the string's closing quote";
    return "";
  }
  // The lowercase copy lets the prefixes match in either case. Positions found in it are used on
  // `data` too, which relies on both having the same length.
  const std::string lower = AsciiLowercase(data);
  if (lower.compare(0, 6, "dword:") == 0) {
    const std::string digits = data.substr(6);
    if (digits.empty() || digits.size() > 8) return "dword: takes 1 to 8 hex digits";
    for (char c : digits) {
      if (!IsHexDigit(c)) return "dword: takes 1 to 8 hex digits";
    }
    return "";
  }
  size_t bytesAt = 0;
  if (lower.compare(0, 4, "hex:") == 0) {
    bytesAt = 4;
  } else if (lower.compare(0, 4, "hex(") == 0) {
    const size_t close = lower.find("):", 4);
    // The digits lie between index 4 and `close`, so close == 4 means that there are none and
    // close > 12 means more than 8. For hex(2): `close` is 5 and the bytes start at 7.
    if (close == std::string::npos || close == 4 || close > 12) {
      return "hex( takes a type in hex digits and then \"):\", such as hex(2):";
    }
    for (size_t i = 4; i < close; ++i) {
      if (!IsHexDigit(data[i])) return "hex( takes a type in hex digits, such as hex(7):";
    }
    bytesAt = close + 2;
  } else {
    return "is not value data: a quoted string, dword:, hex:, hex(N): or - (deletion)";
  }
  // Bytes: pairs of hex digits separated by commas, blanks allowed around them.
  std::string bytes;
  for (size_t i = bytesAt; i < data.size(); ++i) {
    if (data[i] != ' ' && data[i] != '\t') bytes += data[i];
  }
  // No bytes at all is well formed: "hex:" alone stands for empty data.
  if (bytes.empty()) return "";
  size_t start = 0;
  while (true) {
    const size_t comma = bytes.find(',', start);
    const std::string pair =
        bytes.substr(start, comma == std::string::npos ? comma : comma - start);
    // Only a comma after at least one pair may end the list. "01,02," leaves an empty last piece
    // at start 6 and passes, whereas "," and "01,,02" have an empty piece with a comma behind it
    // and fail below.
    if (pair.empty() && comma == std::string::npos && start > 0) break;  // a final comma
    if (pair.size() != 2 || !IsHexDigit(pair[0]) || !IsHexDigit(pair[1])) {
      return "hex data is pairs of hex digits separated by commas, not \"" + pair + "\"";
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return "";
}

// Fills in the entry's root and path and returns "", or returns what is wrong. The kind and line
// that the caller has set stay as they are. A key line that names only a root gives an empty path.
std::string ReadKeyPath(const std::string& inside, RegEntry& entry) {
  const std::vector<std::string> names = SplitKeyPath(inside);  // [HKEY_...\Key\] too
  if (!RootFromName(names[0], entry.root)) {
    return "\"" + names[0] +
           "\" is not a root that an uninstallation removes from (HKEY_CLASSES_ROOT, "
           "HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS)";
  }
  for (size_t i = 1; i < names.size(); ++i) {
    if (names[i].empty()) return "the key path holds an empty name (two backslashes)";
  }
  entry.path.assign(names.begin() + 1, names.end());
  return "";
}

}  // namespace

bool ReadRegFile(const std::string& bytes, const CodePage& codePage, std::vector<RegEntry>& out,
                 std::string& error) {
  std::string text;
  Failure failure{0, ""};
  if (!Decode(bytes, codePage, text, failure)) {
    error = (failure.line ? "line " + std::to_string(failure.line) + ": " : "") + failure.what;
    return false;
  }
  std::vector<std::string> lines;
  size_t start = 0;
  // With <=, text that ends in a newline yields a last empty line, and empty text yields one, so
  // `lines` is never empty. After the last piece, `start` is size + 1 and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(TrimRight(text.substr(start, end - start)));
    start = end + 1;
  }
  const auto fail = [&](size_t index, const std::string& what) {
    error = "line " + std::to_string(index + 1) + ": " + what;
    return false;
  };
  size_t index = 0;
  while (index < lines.size() && lines[index].empty()) ++index;
  if (index == lines.size() || (lines[index] != kHeader4 && lines[index] != kHeader5)) {
    return fail(index == lines.size() ? 0 : index,
                "is not the header of a registry file (\"REGEDIT4\" or \"Windows Registry "
                "Editor Version 5.00\")");
  }
  std::vector<RegEntry> entries;
  bool inKey = false;
  RegEntry key;
  for (++index; index < lines.size(); ++index) {
    // Continuation lines move `index` on, so `first` keeps the line where the entry began, for its
    // messages and its `line` field.
    const size_t first = index;
    std::string line = TrimLeft(lines[index]);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // The last bracket closes the key, because a key name may itself hold one:
      // [HKEY_CURRENT_USER\a]b] names the key a]b.
      const size_t close = line.rfind(']');
      if (close == std::string::npos) return fail(first, "a key line ends with \"]\"");
      if (!TrimLeft(line.substr(close + 1)).empty() && TrimLeft(line.substr(close + 1))[0] != ';') {
        return fail(first, "text follows the key's \"]\"");
      }
      const bool deleted = line.size() > 1 && line[1] == '-';
      // Starting from a fresh entry clears the previous key's path, and keeps valueName empty for
      // the values copied from this one.
      key = RegEntry();
      key.kind = deleted ? RegEntry::DeletedKey : RegEntry::Key;
      key.line = static_cast<int>(first + 1);
      const std::string problem =
          ReadKeyPath(line.substr(deleted ? 2 : 1, close - (deleted ? 2 : 1)), key);
      if (!problem.empty()) return fail(first, problem);
      entries.push_back(key);
      inKey = true;
      continue;
    }
    // A value line; a trailing backslash continues it on the next line.
    while (!line.empty() && line.back() == '\\' && index + 1 < lines.size()) {
      // Lines are already trimmed on the right, so blanks after the backslash do not hide it. The
      // next line loses its indentation before it is joined, and may itself end in a backslash and
      // carry on the loop.
      line.pop_back();
      line += TrimLeft(lines[++index]);
    }
    // The copy brings the root and path of the current key. For @ the name stays "", which marks
    // the default value; this is why a quoted empty name is refused below.
    RegEntry value = key;
    value.line = static_cast<int>(first + 1);
    size_t at = 0;
    if (line[0] == '@') {
      at = 1;
    } else if (line[0] == '"') {
      if (!QuotedString(line, at, value.valueName)) {
        return fail(first, "the value's name has no closing quote");
      }
      if (value.valueName.empty()) {
        return fail(first, "an empty value name is written @ (the default value)");
      }
    } else {
      return fail(first,
                  "is neither a key ([...]), a value (\"name\"=... or @=...) nor a "
                  "comment (;)");
    }
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (at >= line.size() || line[at] != '=')
      return fail(first, "the value's name is not followed by \"=\"");
    const std::string data = TrimLeft(line.substr(at + 1));
    if (!inKey) return fail(first, "a value before the first key");
    // Deletion is tested before CheckData, which does not accept a bare "-". A quoted "-" is a
    // string and so an ordinary value.
    if (data == "-") {
      value.kind = RegEntry::DeletedValue;
    } else {
      const std::string problem = CheckData(data);
      if (!problem.empty()) return fail(first, problem);
      value.kind = RegEntry::Value;
    }
    // `key` still holds the latest key line, so this refuses values until another key is opened.
    // Deletions of values are refused as well.
    if (key.kind == RegEntry::DeletedKey) {
      return fail(first, "a value below a deleted key ([-...])");
    }
    entries.push_back(value);
  }
  // Entries stay in file order and repeated keys are not merged. `out` loses its earlier contents
  // here.
  out = std::move(entries);
  return true;
}
