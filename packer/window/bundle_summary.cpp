#include "window/bundle_summary.h"

#include <cstdint>

#include "block/block_format.h"
#include "block/byte_text.h"
#include "window/template_block.h"

namespace {

// Reads past the end give -1, as the uninstaller's reads do; `ok` turns false then.
class Cursor {
 public:
  explicit Cursor(const std::string& bytes) : bytes_(bytes) {}
  bool ok = true;
  size_t at = 0;

  uint32_t BE32() {
    if (bytes_.size() < 4 || at > bytes_.size() - 4) {
      ok = false;
      at = bytes_.size();
      return 0xFFFFFFFF;
    }
    const uint32_t value = block_format::ReadBE32(bytes_, at);
    at += 4;
    return value;
  }
  uint16_t BE16() {
    if (bytes_.size() < 2 || at > bytes_.size() - 2) {
      ok = false;
      at = bytes_.size();
      return 0xFFFF;
    }
    const uint16_t value = static_cast<uint16_t>(static_cast<uint8_t>(bytes_[at]) << 8 |
                                                 static_cast<uint8_t>(bytes_[at + 1]));
    at += 2;
    return value;
  }
  std::string Bytes(uint32_t count) {
    if (count > bytes_.size() - at) {
      ok = false;
      at = bytes_.size();
      return "";
    }
    const std::string bytes = bytes_.substr(at, count);
    at += count;
    return bytes;
  }
  void Skip(uint64_t count) {
    if (count > bytes_.size() - at) {
      ok = false;
      at = bytes_.size();
    } else {
      at += static_cast<size_t>(count);
    }
  }

 private:
  const std::string& bytes_;
};

uint32_t LE32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}
uint16_t LE16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                               static_cast<uint8_t>(bytes[at + 1]) << 8);
}

std::string Bytes(size_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string ImageKind(const std::string& image) {
  if (image.size() >= 2 && image[0] == 'B' && image[1] == 'M') {
    if (image.size() < 14 + 40) return "bitmap, cut off before the end of its info header";
    return "bitmap " + std::to_string(static_cast<int32_t>(LE32(image, 18))) + " x " +
           std::to_string(static_cast<int32_t>(LE32(image, 22))) + ", " +
           std::to_string(LE16(image, 28)) + " bits per pixel";
  }
  if (image.size() >= 6 && LE16(image, 0) == 0 && LE16(image, 2) == 1) {
    const unsigned count = LE16(image, 4);
    std::string kind = "icon with " + std::to_string(count) + (count == 1 ? " image" : " images");
    if (count && image.size() >= 8) {
      const unsigned width = static_cast<uint8_t>(image[6]), height = static_cast<uint8_t>(image[7]);
      kind += ", the first " + std::to_string(width ? width : 256) + " x " +
              std::to_string(height ? height : 256);
    }
    return kind;
  }
  return "neither a bitmap (\"BM\") nor an icon file: no control can show it";
}

}  // namespace

std::vector<std::string> SummarizeTemplate(const std::string& block,
                                           std::vector<int32_t>* imageIds) {
  std::vector<std::string> lines;
  if (block.empty()) return {"empty: the uninstaller shows no window"};
  if (block.compare(0, 3, "RTT") != 0) {
    return {"does not start with the signature \"RTT\" (it starts with " +
            QuoteBytes(block.substr(0, 3)) + "): the uninstaller shows no window"};
  }
  Cursor cursor(block);
  cursor.at = 3;
  const uint32_t version = cursor.BE32();
  if (version >= 3) {
    const uint32_t skipped = cursor.BE32();
    for (uint32_t i = 0; i < skipped && cursor.ok; ++i) cursor.Skip(uint64_t{cursor.BE32()} + 4);
  }
  uint32_t window[9];
  for (uint32_t& value : window) value = cursor.BE32();
  cursor.BE16();  // font size
  cursor.BE16();  // font flags
  const std::string face = cursor.Bytes(cursor.BE32());
  const std::string caption = cursor.Bytes(cursor.BE32());
  const uint32_t controls = cursor.BE32();
  std::string summary = "signature \"RTT\", format version " + std::to_string(version);
  if (!cursor.ok) {
    lines.push_back(summary + "; the block ends inside the window header");
    return lines;
  }
  summary += ", window " + std::to_string(static_cast<int32_t>(window[7])) + " x " +
             std::to_string(static_cast<int32_t>(window[8])) + ", caption " +
             QuoteBytes(caption) + ", font " + QuoteBytes(face) + ", " +
             std::to_string(controls) + (controls == 1 ? " control" : " controls");
  lines.push_back(summary);
  const uint32_t extraBefore = version == 1 ? 4 : 0, extraAfter = version >= 5 ? 4 : 0;
  uint32_t read = 0;
  const uint32_t kStatic = 1, kButton = 2, kIconStatic = 3, kBitmapStatic = 4, kBitmapStyle = 0x80;
  const uint32_t readable = controls > kMostControlsRead ? kMostControlsRead : controls;
  for (; read < readable && cursor.ok; ++read) {
    const uint32_t style = cursor.BE32();
    cursor.BE32();  // extended style
    const uint32_t type = cursor.BE32(), subtype = cursor.BE32();
    cursor.Skip(extraBefore + 28 + extraAfter);
    cursor.Skip(cursor.BE32());  // text
    const int32_t imageId = static_cast<int32_t>(cursor.BE32());
    if (!cursor.ok) break;
    const bool showsImage =
        (type == kStatic && (subtype == kIconStatic || subtype == kBitmapStatic) && imageId >= 0) ||
        (type == kButton && (style & kBitmapStyle));
    if (imageIds && showsImage) imageIds->push_back(imageId);
  }
  if (read < readable) {
    lines.push_back("control record " + std::to_string(read) +
                    " is cut off by the end of the block: the uninstaller stops reading there, "
                    "keeping the " + std::to_string(read) +
                    (read == 1 ? " control" : " controls") + " before it");
  } else if (readable < controls) {
    lines.push_back("the uninstaller reads the first " + std::to_string(readable) +
                    " controls and ignores the other " + std::to_string(controls - readable));
  } else if (cursor.at < block.size()) {
    lines.push_back(Bytes(block.size() - cursor.at) + " after the last control are ignored");
  }
  return lines;
}

std::vector<std::string> SummarizeImages(const std::string& block) {
  if (block.empty()) return {"empty: no pictures"};
  Cursor cursor(block);
  const int32_t count = static_cast<int32_t>(cursor.BE32());
  if (!cursor.ok) return {"shorter than its 4-byte count: no pictures"};
  if (count <= 0) return {"count " + std::to_string(count) + ": no pictures"};
  std::vector<std::string> lines;
  for (int32_t k = 0; k < count; ++k) {
    const size_t recordAt = cursor.at;
    const uint32_t length = cursor.BE32();
    const int32_t id = static_cast<int32_t>(cursor.BE32());
    const std::string image = cursor.Bytes(length);
    if (!cursor.ok) {
      lines.push_back("image record " + std::to_string(k) + " at offset " +
                      std::to_string(recordAt) + " is cut off by the end of the block");
      break;
    }
    lines.push_back("id " + std::to_string(id) + ": " + ImageKind(image) + ", " + Bytes(length));
  }
  if (cursor.ok && cursor.at < block.size()) {
    lines.push_back(Bytes(block.size() - cursor.at) + " after the last image are ignored");
  }
  return lines;
}

std::vector<int32_t> ImageIds(const std::string& block) {
  std::vector<int32_t> ids;
  Cursor cursor(block);
  const int32_t count = static_cast<int32_t>(cursor.BE32());
  for (int32_t k = 0; k < count && cursor.ok; ++k) {
    const uint32_t length = cursor.BE32();
    const int32_t id = static_cast<int32_t>(cursor.BE32());
    cursor.Skip(length);
    if (cursor.ok) ids.push_back(id);
  }
  return ids;
}
