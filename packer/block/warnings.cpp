/*
 * Formats warnings and shortens JSON pointers for messages, by splitting a pointer at its slashes
 * and cutting both the number of tokens and their length.
 */
#include "block/warnings.h"

namespace {

const size_t kMaxTokens = 40;  // a longer pointer shows its first 6 and its last 6 tokens
const size_t kEndTokens = 6;
const size_t kShownTokenLength = 40;  // characters of one token

std::string ShortToken(const std::string& token) {
  if (token.size() <= kShownTokenLength) return token;
  // The limit counts bytes. If a two-byte character fills bytes 39 and 40, the cut moves back to
  // 39 and drops it whole.
  size_t cut = kShownTokenLength;
  while (cut > 0 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80) --cut;  // UTF-8
  return token.substr(0, cut) + "...";
}

}  // namespace

std::string PointerToken(const std::string& key) {
  std::string token;
  for (const char c : key) {
    if (c == '~') {
      token += "~0";
    } else if (c == '/') {
      token += "~1";
    } else {
      token += c;
    }
  }
  return token;
}

std::string ShortPointer(const std::string& pointer) {
  std::vector<std::string> tokens;
  for (size_t at = 0; at < pointer.size();) {
    const size_t next = pointer.find('/', at + 1);
    const size_t end = next == std::string::npos ? pointer.size() : next;
    tokens.push_back(pointer.substr(at + 1, end - at - 1));
    at = end;
  }
  std::string shortened;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens.size() > kMaxTokens && i == kEndTokens) {
      shortened += "/...(" + std::to_string(tokens.size() - 2 * kEndTokens) + " more)...";
      // The loop's ++i then lands on the first of the last six tokens. With 41 tokens, 29 are left
      // out, i becomes 34 and the output goes on at 35.
      i = tokens.size() - kEndTokens - 1;
      continue;
    }
    shortened += "/" + ShortToken(tokens[i]);
  }
  return shortened;
}

std::string WarningText(const Warning& warning) {
  return (warning.place.empty() ? std::string("the top level") : warning.place) + ": " +
         warning.what;
}
