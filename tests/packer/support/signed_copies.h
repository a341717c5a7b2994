// Signed programs and copies for the readers' tests: a small PE32 program, a certificate
// table put after it as signing puts one, and copies whose security directory is damaged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A PE32 program of one section, as a linker writes it: headers of 512 bytes, then the
// section's 512 bytes.
std::string SmallProgram();
// SmallProgram with a second section holding one resource, a manifest of these bytes (type 24,
// id 1, language 1033), as the resource compiler writes it.
std::string ProgramWithManifest(const std::string& manifest);
// A program that pack takes as the uninstaller as built: ProgramWithManifest with the
// uninstaller's own manifest (uninstaller/resources/VelmarUninstaller.manifest).
std::string UninstallerStub();
// Where the security directory's offset and size stand in SmallProgram's headers.
const size_t kSecurityDirectoryAt = 0x80 + 24 + 128;
// Sets the security directory of the program's headers.
void SetSecurityDirectory(std::string& program, uint32_t offset, uint32_t size);
// The file as signing makes it: zero bytes up to a multiple of 8, then the table, named by the
// security directory.
std::string Signed(const std::string& file, const std::string& table = std::string(1032, 'C'));

// A copy of SmallProgram with a stored block, written as the readers are asked to take it.
struct SignedCase {
  std::string name;
  std::string bytes;
  std::string storedBlock;  // what both readers find; empty when they find no block
};
// Signed copies with 0 to 7 bytes of padding (copies of every length modulo 8, trailers whose
// high bytes are zero like the padding), and damaged security directories that both readers
// take as no signature, so that the block is looked for at the very end.
std::vector<SignedCase> SignedCases();
