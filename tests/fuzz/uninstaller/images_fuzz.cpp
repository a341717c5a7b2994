// The images block and the bitmap and icon files in it: the table of entries, the bitmap
// headers' checks, and the bitmaps and icons made for controls (the stand-in's drawing reads
// every byte the system would read). First byte: the size a control asks for; the rest is the
// images block.
#include "fuzz_support.h"

#include <string>

#include "../win32_stand_in.h"
#include "window/images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FreshRun fresh;
  static const int32_t kSizes[][2] = {{0, 0}, {2, 2}, {100, 50}, {-1, 10}, {1, 1}, {5000, 5000},
                                      {INT32_MAX, INT32_MAX}, {16, 0}};
  const int32_t* asked = kSizes[data[0] % 8];
  const ByteString block = BytesOf(data + 1, size - 1);
  const int32_t parsed = ParseImages(&block);
  Require(parsed == 1 || (parsed == -1 && block.Length() < 4));
  Require(ParseImages(nullptr) == -1);
  uint64_t total = 0;
  for (int32_t i = 0; i < ImageTable.Count(); ++i) {
    const ImageEntry* entry = static_cast<const ImageEntry*>(ImageTable.Get(i));
    total += 8 + entry->bytes.Length();
    // Each entry by itself, in memory of exactly its size.
    const std::string copy = StringOf(entry->bytes);
    BitmapFileParts parts;
    const int32_t read =
        ReadBitmapFile(reinterpret_cast<const uint8_t*>(copy.data()), static_cast<uint32_t>(copy.size()), parts);
    Require(read == 1 || read == kBitmapTooShort || read == kNotABitmap);
    if (read == 1) {
      BitmapInfoCopy infoCopy;
      const BITMAPINFO* info = BitmapInfoForSystem(parts, infoCopy);
      CreateDIBitmap(nullptr, &infoCopy.header, CBM_INIT, parts.bits, info, DIB_RGB_COLORS);
    }
    // Pictures are made for the first entries: the lookup by id searches from the first.
    if (i >= 16) continue;
    const HBITMAP bitmap = LoadBitmapImage(entry->id, asked[0], asked[1]);
    if (bitmap) DeleteObject(bitmap);
    const HICON icon = LoadIconImage(entry->id);
    if (icon) DestroyIcon(icon);
    // The temporary icon file is gone again.
    Require(stand_in::OpenFileHandles() == 0);
    Require(GetFileAttributesA("C:\\TEMP\\vlt1000.ico") == INVALID_FILE_ATTRIBUTES);
  }
  Require(total + 4 <= block.Length() || ImageTable.Count() == 0);
  return 0;
}
