// A scratch registry key owned by one test: what an earlier run left under its name is removed
// when the owner is made, and the key goes with everything below it when the owner goes, also
// when a failed assertion ends the test early.
#pragma once

#include <windows.h>

#include <string>

class ScratchKey {
public:
  // Names the key without making it: the test, or the program it runs, makes what it needs.
  ScratchKey(HKEY root, std::string path);
  ~ScratchKey();
  ScratchKey(const ScratchKey&) = delete;
  ScratchKey& operator=(const ScratchKey&) = delete;

  HKEY Root() const { return root_; }
  // The path of a key below this one, relative to the root; Path() is this key's own.
  std::string Path(const std::string& relative = "") const;

private:
  HKEY root_;  // a predefined root, not owned
  std::string path_;
};

// The key under HKEY_CURRENT_USER whose values Wine applies to every program of this file name.
std::string WineAppDefaultsKey(const std::string& programName);
