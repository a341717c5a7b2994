// Bytes as text: the quoted form of the dump and the messages, and hex digits.
#pragma once

#include <string>

// Bytes as a quoted literal, the one form in which the dump and every message show block
// bytes: printable ASCII as it is, a backslash and a double quote with a backslash before them,
// the other bytes as \xNN.
std::string QuoteBytes(const std::string& bytes);
// Two hex digits per byte, upper case ("0A1B").
std::string HexDigits(const std::string& bytes);
