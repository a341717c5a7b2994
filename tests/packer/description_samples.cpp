// Writes the description of each of the packer tests' installations (test_support.h), as
// dump --json writes it, into a folder: tests/packer/schema_check.py validates them against
// the description's schema; and, when asked, a stub that pack takes (signed_copies.h).
//
//   description_samples <output folder> [<stub file>]
#include <filesystem>
#include <fstream>
#include <iostream>

#include "description/description_json.h"
#include "signed_copies.h"
#include "test_support.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: description_samples <output folder> [<stub file>]\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  int index = 0;
  for (const NamedInstallation& sample : SampleInstallations()) {
    std::ofstream(folder / ("sample-" + std::to_string(index++) + ".json"), std::ios::binary)
        << InstallationToJson(sample.installation);
  }
  if (argc == 3) std::ofstream(argv[2], std::ios::binary) << UninstallerStub();
  return 0;
}
