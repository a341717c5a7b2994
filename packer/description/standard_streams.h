// Files that may be standard input or output: a tool's argument "-" stands for them.
#pragma once

#include <cstdint>
#include <string>

// "-" for standard input or output.
inline bool IsStandardStreamName(const std::string& path) { return path == "-"; }

// The name that messages give the file: "<stdin>" or "<stdout>" for "-".
std::string InputName(const std::string& path);
std::string OutputName(const std::string& path);

// ReadFileBytes, or for "-" all of standard input (as bytes), refused when it holds more than
// maxSize bytes.
bool ReadInputBytes(const std::string& path, std::string& bytes, std::string& error,
                    uint64_t maxSize);

// WriteFileReplacing, or for "-" the bytes on standard output, as they are.
bool WriteOutputBytes(const std::string& path, const std::string& bytes, std::string& error);
