// The two wrapping layers and the place of the stored block in the uninstaller copy.
#include "block/stored_block.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "block/block_format.h"
#include "block/block_writer.h"
#include "block/signed_file.h"

using namespace block_format;

namespace {

// Lane j sums every byte at a position p with p % 8 == j, modulo 256.
void LaneSums(const std::string& bytes, size_t count, uint8_t sums[8]) {
  // The callers pass uninitialised arrays, so every lane starts from zero here.
  for (int lane = 0; lane < 8; ++lane) sums[lane] = 0;
  for (size_t p = 0; p < count; ++p) {
    // The byte goes through uint8_t because char may be signed, and the cast of the sum wraps it:
    // 200 + 100 leaves 44.
    sums[p % 8] = static_cast<uint8_t>(sums[p % 8] + static_cast<uint8_t>(bytes[p]));
  }
}

// Calls UnwrapLayer and turns its bare false into a message that names the layer. A short block is
// caught beforehand, so a false from UnwrapLayer can only mean that the lane sums differ.
bool UnwrapChecked(std::string& block, const char* which, LayerKey& key, std::string& error) {
  if (block.size() < kLayerSize) {
    error = std::string("the ") + which + " layer is " + std::to_string(block.size()) +
            " bytes long, shorter than the 10 bytes of a layer's own fields";
    return false;
  }
  // The key has to be read before UnwrapLayer, which cuts off the last ten bytes: step, base, then
  // the eight sums.
  key.step = static_cast<uint8_t>(block[block.size() - 10]);
  key.base = static_cast<uint8_t>(block[block.size() - 9]);
  if (!UnwrapLayer(block)) {
    error = std::string("the ") + which +
            " layer's lane sums do not match its bytes: the block is damaged";
    return false;
  }
  return true;
}

}  // namespace

std::string WrapLayer(const std::string& payload, uint8_t step, uint8_t base) {
  std::string layer = payload;
  // The first byte is already shifted by base + step, not by base alone. With step 3 and base 10
  // the payload bytes gain 13, 16, 19 and so on, modulo 256.
  uint8_t running = static_cast<uint8_t>(base + step);
  for (char& byte : layer) {
    byte = static_cast<char>(static_cast<uint8_t>(byte) + running);
    running = static_cast<uint8_t>(running + step);
  }
  layer += static_cast<char>(step);
  layer += static_cast<char>(base);
  uint8_t sums[8];
  // Step and base are already appended, so the sums cover them too and a changed key byte shows up
  // as damage.
  LaneSums(layer, layer.size(), sums);
  layer.append(reinterpret_cast<const char*>(sums), 8);
  return layer;
}

bool UnwrapLayer(std::string& block) {
  const size_t length = block.size();
  if (length < kLayerSize) return false;
  uint8_t sums[8];
  // The sums were made over the scrambled bytes, so they are taken here, before the loop below
  // changes the payload.
  LaneSums(block, length - 8, sums);
  const uint8_t step = static_cast<uint8_t>(block[length - 10]);
  const uint8_t base = static_cast<uint8_t>(block[length - 9]);
  const std::string stored = block.substr(length - 8);
  block.resize(length - kLayerSize);
  uint8_t running = static_cast<uint8_t>(base + step);
  for (char& byte : block) {
    byte = static_cast<char>(static_cast<uint8_t>(byte) - running);
    running = static_cast<uint8_t>(running + step);
  }
  for (int lane = 0; lane < 8; ++lane) {
    if (sums[lane] != static_cast<uint8_t>(stored[lane])) return false;
  }
  return true;
}

std::string AppendStoredBlock(const std::string& stub, const std::string& storedBlock) {
  // Zero bytes before the block make the copy's length a multiple of 8, where signing puts
  // its table without padding of its own: the trailer stays the copy's last bytes before it.
  const size_t padding = (8 - (stub.size() + storedBlock.size() + kTrailerSize) % 8) % 8;
  if (stub.size() + padding > UINT32_MAX) throw FormatError("the stub is larger than 4 GiB");
  const uint32_t offset = static_cast<uint32_t>(stub.size() + padding);
  std::string copy = stub + std::string(padding, '\0') + storedBlock;
  for (int shift = 0; shift < 32; shift += 8) copy += static_cast<char>(offset >> shift);
  return copy;
}

std::string BuildUninstallerCopy(const std::string& stub, const Installation& installation) {
  // The inner layer's step, base and sums become payload of the outer layer, so they are scrambled
  // with it. Unwrapping therefore has to start with the outer layer.
  const std::string inner = WrapLayer(BuildPlainBlock(installation), installation.innerLayer.step,
                                      installation.innerLayer.base);
  return AppendStoredBlock(
      stub, WrapLayer(inner, installation.outerLayer.step, installation.outerLayer.base));
}

bool ReadStoredBlock(const std::string& fileBytes, std::string& storedBlock, std::string& error) {
  const size_t end = CopyEnd(fileBytes);
  if (end < kTrailerSize) {
    error = "the file is " + std::to_string(end) + " bytes long, too short for the 4-byte trailer";
    return false;
  }
  const size_t trailerAt = end - kTrailerSize;
  const uint32_t offset = ReadLE32(fileBytes, trailerAt);
  if (offset > trailerAt) {
    error = "the trailer gives the offset " + std::to_string(offset) +
            " for the stored block, but the trailer itself starts at " + std::to_string(trailerAt);
    return false;
  }
  storedBlock = fileBytes.substr(offset, trailerAt - offset);
  return true;
}

bool UnwrapStoredBlock(const std::string& storedBlock, std::string& plainBlock, LayerKey& inner,
                       LayerKey& outer, std::string& error) {
  // Works on a copy, so plainBlock changes only when both layers match; the keys may already be
  // filled in on failure.
  std::string block = storedBlock;
  if (!UnwrapChecked(block, "outer", outer, error)) return false;
  if (!UnwrapChecked(block, "inner", inner, error)) return false;
  plainBlock.swap(block);
  return true;
}

bool ReadUninstallerCopy(const std::string& fileBytes, std::string& plainBlock, LayerKey& inner,
                         LayerKey& outer, std::string& error) {
  std::string stored;
  return ReadStoredBlock(fileBytes, stored, error) &&
         UnwrapStoredBlock(stored, plainBlock, inner, outer, error);
}

size_t ProgramImageEnd(const std::string& fileBytes) {
  // Reads a field of 2 or 4 bytes. UINT64_MAX marks one that runs past the end, a value that no
  // field of this width can hold.
  const auto le = [&](size_t at, int width) -> uint64_t {
    if (at + width > fileBytes.size()) return UINT64_MAX;
    return width == 4 ? ReadLE32(fileBytes, at) : ReadLE16(fileBytes, at);
  };
  if (fileBytes.size() < 64 || fileBytes.compare(0, 2, "MZ") != 0) return 0;
  const uint64_t header = le(0x3C, 4);
  if (header > fileBytes.size() || fileBytes.compare(header, 4, std::string("PE\0\0", 4)) != 0) {
    return 0;
  }
  const uint64_t sections = le(header + 6, 2), optionalSize = le(header + 20, 2);
  if (sections == UINT64_MAX || optionalSize == UINT64_MAX) return 0;
  // The section table follows the 4-byte signature, the 20-byte file header and the optional
  // header. Each entry takes 40 bytes, with the size of its file data at 16 and the data's
  // position at 20.
  const uint64_t table = header + 24 + optionalSize;
  uint64_t end = table + 40 * sections;
  for (uint64_t i = 0; i < sections; ++i) {
    const uint64_t size = le(table + 40 * i + 16, 4), pointer = le(table + 40 * i + 20, 4);
    if (size == UINT64_MAX || pointer == UINT64_MAX) return 0;
    // Sections need not be stored in table order, so the furthest end counts: data at 0x400 of
    // size 0x200 ends at 0x600. A section of size 0 has no bytes in the file.
    if (size) end = std::max(end, pointer + size);
  }
  return static_cast<size_t>(std::min<uint64_t>(end, SIZE_MAX));
}
