// Whole-file reads and all-or-nothing writes.
#pragma once

#include <string>

#include <cstdint>

// Reads the whole of a regular file of at most maxSize bytes. Devices, pipes and folders are
// refused (a device such as /dev/zero would never end), and so is a larger file, before
// anything is read. On failure, `error` says why (without the file's name).
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error,
                   uint64_t maxSize);

// The largest files the packer reads: a description, a template or images file, a stub or an
// uninstaller copy. A block holds its lengths in 32 bits and the uninstaller reads its whole
// file into memory, so nothing near these sizes is a sound uninstaller.
const uint64_t kMaxDescriptionSize = 64u << 20;
const uint64_t kMaxBundleFileSize = 16u << 20;  // templateFile, imagesFile
const uint64_t kMaxProgramSize = 256u << 20;    // the stub, an uninstaller copy
// "16 MiB"
std::string SizeText(uint64_t bytes);

// Writes a temporary file beside `path`, then renames it over `path`, so that a failed write
// leaves no file, or the old one, behind.
bool WriteFileReplacing(const std::string& path, const std::string& bytes, std::string& error);
