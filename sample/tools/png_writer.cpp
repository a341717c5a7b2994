/*
 * Builds the whole PNG in memory as a signature followed by the header, image data and end chunks.
 * Pixel rows are first gathered into one raw string, then wrapped as a zlib stream that becomes a
 * single IDAT chunk. PutChunk frames each chunk with its length and checksum.
 */
#include "png_writer.h"

namespace {

uint32_t Crc32(const std::string& bytes, size_t start) {
  // Filled on the first call and kept for later ones.
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    ready = true;
  }
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = start; i < bytes.size(); ++i) {
    crc = table[(crc ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFu;
}

void PutBE32(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBE32(out, static_cast<uint32_t>(data.size()));
  // The checksum covers the type and the data but not the length field before them.
  const size_t crcStart = out.size();
  out += type;
  out += data;
  PutBE32(out, Crc32(out, crcStart));
}

}  // namespace

std::string EncodePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb) {
  // The raw image: each row behind a filter byte 0 (none).
  std::string raw;
  raw.reserve((width * 3 + 1) * height);
  for (uint32_t y = 0; y < height; ++y) {
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(rgb.data()) + y * width * 3, width * 3);
  }

  // zlib stream: header, stored blocks of at most 65535 bytes, Adler-32 of the raw bytes.
  std::string zlib = "\x78\x01";
  // The at == 0 test still writes one final block when there are no raw bytes. 70000 bytes give
  // blocks of 65535 and 4465.
  for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    const size_t length = raw.size() - at < 65535 ? raw.size() - at : 65535;
    const bool last = at + length >= raw.size();
    // Stored blocks end on a byte boundary, so the final flag and block type fit in one whole
    // byte; the length and its complement follow, low byte first.
    zlib += static_cast<char>(last ? 1 : 0);
    zlib += static_cast<char>(length & 0xFF);
    zlib += static_cast<char>(length >> 8);
    zlib += static_cast<char>(~length & 0xFF);
    zlib += static_cast<char>((~length >> 8) & 0xFF);
    zlib.append(raw, at, length);
    if (last) break;
  }
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    // Reducing at every byte keeps both sums below 65521, so each fits its 16-bit half.
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBE32(zlib, (b << 16) | a);

  std::string header;
  PutBE32(header, width);
  PutBE32(header, height);
  header += "\x08\x02\x00\x00\x00";  // 8 bits per sample, truecolour, deflate, no filter, no interlace
  // Appending the literal stops at its first NUL, adding only 2 bytes to the 8 of the sizes;
  // resize supplies the three zeros.
  header.resize(13);

  std::string png = "\x89PNG\r\n\x1a\n";
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", zlib);
  PutChunk(png, "IEND", std::string());
  return png;
}
