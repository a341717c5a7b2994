// Fixtures shared by the packer's tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "block/installation.h"

// A fresh folder under the system's temporary folder, removed with its contents afterwards.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string Path(const std::string& name) const;
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  std::vector<std::string> Names() const;  // sorted

 private:
  std::filesystem::path root_;
};

// Installations that exercise every part of the block, each with a name for test output.
struct NamedInstallation {
  const char* name;
  Installation installation;
};
std::vector<NamedInstallation> SampleInstallations();
