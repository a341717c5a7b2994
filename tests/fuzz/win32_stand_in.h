// What the native fuzz build of the uninstaller's readers has in place of Windows: memory
// blocks that move on every reallocation, an in-memory file system, an in-memory registry whose
// keys come into being as they are asked for, and windows, fonts and bitmaps that are only
// handles. The drawing functions read every byte that the system would read from the bitmap
// information and bits they are handed, so that the address sanitizer sees a read outside them.
//
// Every fuzz target calls Reset before each input. Leak checks: after a reader is done, no
// file or registry handle that it opened may be left open.
#pragma once

#include <stdint.h>

#include <string>

namespace stand_in {

// Forgets every file, key, handle and setting.
void Reset();

// GetVersionExA's answer: the NT family, or Windows 95, 98 and ME.
extern bool ntFamily;
// GetDeviceCaps(LOGPIXELSY).
extern int dotsPerInch;
// What GetWindowsDirectoryA reports.
extern std::string windowsDirectory;
// Files whose reads stop after half of what was asked.
extern bool shortReads;

void PutFile(const std::string& path, const std::string& bytes);
bool GetFile(const std::string& path, std::string& bytes);
// How many files there are.
int FileCount();

// The registry: a key below a root exists, is refused for writing or for any access, and has
// values and subkeys of its own, as a hash of this seed and its path decides when it is first
// asked for. A key that has been decided keeps its state.
extern uint32_t registrySeed;

// Handles of files and keys that are open now.
int OpenFileHandles();
int OpenKeyHandles();

}  // namespace stand_in
