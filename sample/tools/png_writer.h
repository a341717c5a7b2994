// A minimal PNG writer: 24-bit colour, no filtering, zlib data in stored (uncompressed) blocks.
// Enough for a screenshot that any viewer opens; not meant to be small.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// rgb holds width * height pixels, top row first, three bytes (red, green, blue) each.
// Returns the PNG file's bytes.
std::string EncodePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb);
