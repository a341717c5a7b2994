// Wide text, as Windows hands out command lines and file names (UTF-16; UTF-32 where wchar_t
// has 32 bits), and the UTF-8 that the packer carries every text in.
#pragma once

#include <cstddef>
#include <string>

// False when the text holds a surrogate without its partner, which UTF-8 cannot carry; `badAt`
// is then the index of that unit.
bool WideToUtf8(const std::wstring& wide, std::string& utf8, size_t& badAt);
