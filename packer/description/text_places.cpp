// The lines and columns of JSON pointers in a description's text.
#include "description/text_places.h"

#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "block/warnings.h"

namespace {

// Walks a JSON text that is known to parse, keeping the pointer of the value it stands at.
class PlaceScanner {
 public:
  PlaceScanner(const std::string& text, const std::unordered_set<std::string>& wanted)
      : text_(text), wanted_(wanted) {}

  std::unordered_map<std::string, TextPlace> found;

  void Scan() {
    // A byte order mark, which the JSON reader passes over, is no column of the text.
    if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) at_ = lineStart_ = 3;
    SkipSpace();
    Note("");
    // The containers being read: their pointers and, for arrays, the next element's index.
    struct Open {
      std::string pointer;
      bool array;
      size_t next;
    };
    std::vector<Open> open;
    std::string pointer;  // the pointer of the value about to be read
    bool valueNext = true;
    while (at_ < text_.size()) {
      SkipSpace();
      if (at_ >= text_.size()) break;
      const char c = text_[at_];
      if (!valueNext) {
        // After a value: a comma, or the end of its container.
        if (open.empty()) break;
        if (c == ',') {
          ++at_;
          SkipSpace();
          if (open.back().array) {
            pointer = open.back().pointer + "/" + std::to_string(open.back().next++);
            Note(pointer);
          } else {
            pointer = MemberPointer(open.back().pointer);
          }
          valueNext = true;
        } else {  // '}' or ']'
          ++at_;
          open.pop_back();
        }
        continue;
      }
      if (c == '{' || c == '[') {
        ++at_;
        SkipSpace();
        const bool array = c == '[';
        open.push_back({pointer, array, 0});
        if (at_ < text_.size() && (text_[at_] == '}' || text_[at_] == ']')) {
          ++at_;
          open.pop_back();
          valueNext = false;
          continue;
        }
        if (array) {
          pointer = open.back().pointer + "/" + std::to_string(open.back().next++);
          Note(pointer);
        } else {
          pointer = MemberPointer(open.back().pointer);
        }
        continue;
      }
      if (c == '"') {
        ReadString();
      } else {
        while (at_ < text_.size() && !IsSpace(text_[at_]) && text_[at_] != ',' &&
               text_[at_] != '}' && text_[at_] != ']') {
          ++at_;
        }
      }
      valueNext = false;
    }
  }

 private:
  const std::string& text_;
  const std::unordered_set<std::string>& wanted_;
  size_t at_ = 0;
  size_t line_ = 1, lineStart_ = 0;

  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  void SkipSpace() {
    while (at_ < text_.size() && IsSpace(text_[at_])) {
      if (text_[at_] == '\n') {
        ++line_;
        lineStart_ = at_ + 1;
      }
      ++at_;
    }
  }

  void Note(const std::string& pointer) {
    if (wanted_.count(pointer) && !found.count(pointer)) {
      found[pointer] = {line_, at_ - lineStart_ + 1};
    }
  }

  // At a member's key: notes the member's place, reads the key and its colon.
  std::string MemberPointer(const std::string& object) {
    const size_t keyAt = at_, keyLine = line_, keyLineStart = lineStart_;
    const std::string pointer = object + "/" + PointerToken(ReadString());
    if (wanted_.count(pointer) && !found.count(pointer)) {
      found[pointer] = {keyLine, keyAt - keyLineStart + 1};
    }
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == ':') ++at_;
    return pointer;
  }

  static void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | code >> 18);
      out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  uint32_t Hex4() {
    uint32_t value = 0;
    for (int i = 0; i < 4 && at_ < text_.size(); ++i, ++at_) {
      const char c = text_[at_];
      value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return value;
  }

  // Reads a string at its opening quote; gives its text.
  std::string ReadString() {
    std::string value;
    ++at_;
    while (at_ < text_.size() && text_[at_] != '"') {
      if (text_[at_] != '\\') {
        value += text_[at_++];
        continue;
      }
      ++at_;
      if (at_ >= text_.size()) break;
      const char escaped = text_[at_++];
      switch (escaped) {
        case 'b': value += '\b'; break;
        case 'f': value += '\f'; break;
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        case 't': value += '\t'; break;
        case 'u': {
          uint32_t code = Hex4();
          if (code >= 0xD800 && code < 0xDC00 && at_ + 1 < text_.size() && text_[at_] == '\\' &&
              text_[at_ + 1] == 'u') {
            at_ += 2;
            code = 0x10000 + ((code - 0xD800) << 10) + (Hex4() - 0xDC00);
          }
          AppendUtf8(value, code);
          break;
        }
        default: value += escaped;  // " \ /
      }
    }
    ++at_;
    return value;
  }
};

// The pointer without its last token; "" stays "".
std::string Parent(const std::string& pointer) {
  const size_t slash = pointer.rfind('/');
  return slash == std::string::npos ? "" : pointer.substr(0, slash);
}

}  // namespace

std::vector<TextPlace> FindTextPlaces(const std::string& json,
                                      const std::vector<std::string>& pointers) {
  std::unordered_set<std::string> wanted;
  for (std::string pointer : pointers) {
    while (wanted.insert(pointer).second && !pointer.empty()) pointer = Parent(pointer);
  }
  PlaceScanner scanner(json, wanted);
  scanner.Scan();
  std::vector<TextPlace> places;
  for (std::string pointer : pointers) {
    while (!scanner.found.count(pointer) && !pointer.empty()) pointer = Parent(pointer);
    const auto found = scanner.found.find(pointer);
    places.push_back(found == scanner.found.end() ? TextPlace() : found->second);
  }
  return places;
}

bool SplitMessagePlace(const std::string& message, MessagePlace& place) {
  place = MessagePlace();
  const std::string topLevel = "the top level: ";
  if (message.rfind(topLevel, 0) == 0) {
    place.what = message.substr(topLevel.size());
    return true;
  }
  if (!message.empty() && message[0] == '/') {
    const size_t colon = message.find(": ");
    place.pointer = message.substr(0, colon);
    place.what = colon == std::string::npos ? "" : message.substr(colon + 2);
    return true;
  }
  unsigned long line = 0, column = 0;
  int used = 0;
  if (std::sscanf(message.c_str(), "line %lu, column %lu: %n", &line, &column, &used) == 2 &&
      used > 0) {
    place.atPosition = true;
    place.position = {line, column};
    place.what = message.substr(static_cast<size_t>(used));
    return true;
  }
  return false;
}
