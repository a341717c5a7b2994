#include "scratch_key.h"

#include <utility>

#include "support/registry_state.h"

// An empty path would name the root itself, and removing it would empty the whole root.
ScratchKey::ScratchKey(HKEY root, std::string path) : root_(root), path_(std::move(path)) {
  if (!path_.empty()) DeleteRegistryTree(root_, path_);
}

ScratchKey::~ScratchKey() {
  if (!path_.empty()) DeleteRegistryTree(root_, path_);
}

std::string ScratchKey::Path(const std::string& relative) const {
  return relative.empty() ? path_ : path_ + "\\" + relative;
}

std::string WineAppDefaultsKey(const std::string& programName) {
  return "Software\\Wine\\AppDefaults\\" + programName;
}
