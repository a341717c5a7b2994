/*
 * Turns raw bytes into printable ASCII, as a quoted literal or as bare hex digits, both through
 * one digit table.
 */
#include "block/byte_text.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& out, unsigned char byte) {
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 15];
}

}  // namespace

std::string QuoteBytes(const std::string& bytes) {
  std::string quoted = "\"";
  for (const char c : bytes) {
    // Where char is signed, bytes from 0x80 up are negative and would index outside the digit
    // table.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      quoted += c;
    } else {
      quoted += "\\x";
      AppendHex(quoted, byte);
    }
  }
  return quoted + "\"";
}

std::string HexDigits(const std::string& bytes) {
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char c : bytes) AppendHex(hex, static_cast<unsigned char>(c));
  return hex;
}
