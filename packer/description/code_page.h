// Texts of a description are UTF-8; the block holds single-byte texts in the system's ANSI code
// page. A code page maps each byte 0x80 to 0xFF to one Unicode character, or to none; bytes
// below 0x80 are ASCII in every code page.
//
// Supported: the single-byte Windows code pages 874 (Thai), 1250 to 1258, 1252 by default; the
// double-byte ones 932 (Japanese), 936 (Simplified Chinese), 949 (Korean) and 950 (Traditional
// Chinese), in which a lead byte and the byte after it stand for one character; and "latin1", in which each byte is the code point of the same value (U+0000 to U+00FF), so that
// any bytes can be written exactly. Bytes that a code page leaves undefined (0x81 in 1252, for
// example) can only be written with "latin1".
#pragma once

#include <cstdint>
#include <string>

struct DoubleByteTable;

struct CodePage {
  int number = 1252;                   // 0 for latin1
  const uint16_t* high = nullptr;      // bytes 0x80 to 0xFF; 0 where undefined; null for latin1
  const DoubleByteTable* pairs = nullptr;  // the pairs of a double-byte code page
  std::string Name() const;            // "1252", "latin1"
};

const int kDefaultCodePage = 1252;
// The name of the latin1 code page, in a description's "codePage" and describe's --code-page.
const char* const kLatin1Name = "latin1";

// The code page of that number; false when it is not one of the supported ones.
bool FindCodePage(int number, CodePage& out);
CodePage Latin1CodePage();
// "874, 932, 936, 949, 950, 1250, 1251, ... 1258"
std::string SupportedCodePages();

// UTF-8 (already checked to be well formed) to bytes of the code page. On failure `problem`
// names the first character that the code page cannot hold: "character 4, U+4E2D, is not in
// code page 1252".
bool EncodeText(const std::string& utf8, const CodePage& codePage, std::string& bytes,
                std::string& problem);
// The first character of the UTF-8 text that a double-byte code page writes with `byte` as the
// second byte of its pair ("character 4, U+30DD '...', is written in code page 932 as 0x83
// 0x7C"), or "" for none.
std::string CharacterWithSecondByte(const std::string& utf8, const CodePage& codePage, char byte);
// True when every byte of the text has a character in the code page.
bool CanDecode(const std::string& bytes, const CodePage& codePage);
// Bytes to UTF-8; a byte without character (only when CanDecode is false) becomes U+FFFD.
std::string DecodeText(const std::string& bytes, const CodePage& codePage);

// The first place where `text` is not well-formed UTF-8 (overlong forms, surrogates and code
// points above U+10FFFF included), or std::string::npos.
size_t FindInvalidUtf8(const std::string& text);
// Appends the code point as UTF-8.
void AppendUtf8(std::string& out, uint32_t codePoint);
// U+20AC, written as "U+20AC".
std::string CodePointName(uint32_t codePoint);
