// Whole-file reads and all-or-nothing writes.
#pragma once

#include <string>

// Reads the whole file. On failure, `error` says why (without the file's name).
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error);

// Writes a temporary file beside `path`, then renames it over `path`, so that a failed write
// leaves no file, or the old one, behind.
bool WriteFileReplacing(const std::string& path, const std::string& bytes, std::string& error);
