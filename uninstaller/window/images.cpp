#include "window/images.h"

#include <new>

#include "foundation/file_utils.h"

PointerList ImageTable;
StretchBitsFunction StretchBits = StretchDIBits;

namespace {

const uint32_t kFileHeaderSize = 14;
const uint32_t kInfoHeaderSize = 40;
const uint32_t kBitmapSignature = 'B' | 'M' << 8;  // "BM", read as a little-endian number
const UINT kSetStaticImage = 0x0172;  // STM_SETIMAGE
const UINT kSetButtonImage = 0x00F7;  // BM_SETIMAGE
// Names tried for an icon's temporary file before the icon is left out.
const int kIconFileTries = 16;

uint32_t ReadLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint32_t ReadLE16(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

// Bytes of pixel data that the system reads for this header, or false when the header is of a
// form whose size cannot be known beforehand. A need beyond 32 bits is given as 0xFFFFFFFF:
// no entry is that long either way.
bool PixelBytesNeeded(const uint8_t* info, uint32_t& needed) {
  int32_t width = static_cast<int32_t>(ReadLE32(info + 4));
  int32_t height = static_cast<int32_t>(ReadLE32(info + 8));
  uint32_t bitCount = ReadLE16(info + 14);
  uint32_t compression = ReadLE32(info + 16);
  uint32_t sizeImage = ReadLE32(info + 20);
  if (width <= 0 || height == 0 || height == INT32_MIN) return false;
  if (compression == BI_RLE8 || compression == BI_RLE4) {
    // Run-length data is read up to its stated size and no further.
    if (sizeImage == 0) return false;
    needed = sizeImage;
    return true;
  }
  if (compression != BI_RGB && compression != BI_BITFIELDS) return false;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
      bitCount != 32)
    return false;
  const uint32_t rows = height < 0 ? 0u - static_cast<uint32_t>(height) : static_cast<uint32_t>(height);
  // The 32-bit words of a row, width * bitCount / 32 rounded up, taken in two parts so that no
  // part passes 32 bits; the bytes of a row and of all rows may.
  const uint32_t wholeWords = (static_cast<uint32_t>(width) >> 5) * bitCount;
  const uint32_t words = wholeWords + (((static_cast<uint32_t>(width) & 31) * bitCount + 31) >> 5);
  uint32_t rowBytes = 0;
  if (__builtin_mul_overflow(words, 4u, &rowBytes) ||
      __builtin_mul_overflow(rowBytes, rows, &needed)) {
    needed = 0xFFFFFFFFu;
  }
  // The three colour masks follow the header, where the pixel bits begin.
  if (compression == BI_BITFIELDS && needed < 12) needed = 12;
  return true;
}

// Rows in the image; a negative height only says that the top row is stored first.
int32_t RowCount(const BITMAPINFOHEADER& header) {
  return header.biHeight < 0 ? -header.biHeight : header.biHeight;
}

// A 100 x 50 bitmap stays 100 x 50 unless the control asks for another size.
bool WantsStretch(const BITMAPINFOHEADER& header, int32_t width, int32_t height) {
  return width > 0 && height > 0 && (width != header.biWidth || height != RowCount(header));
}

}  // namespace

int32_t ParseImages(const ByteString* block) {
  if (!block || block->Length() < 4) return ImagesNoBlock;
  int32_t count = block->ReadBE32(0);
  uint32_t position = 4;
  // Each record takes at least 8 bytes, so a lying count ends the loop with the block.
  for (int32_t i = 0; i < count; ++i) {
    if (block->Length() - position < 8) break;
    uint32_t length = static_cast<uint32_t>(block->ReadBE32(position));
    int32_t id = block->ReadBE32(position + 4);
    if (length > block->Length() - position - 8) break;
    ImageEntry* entry = new (std::nothrow) ImageEntry;
    if (!entry) return ImagesNoMemory;
    entry->bytes.AssignBytes(block->Data() + position + 8, length);
    entry->id = id;
    ImageTable.Insert(entry, -1);
    position += 8 + length;
  }
  return ImagesRead;
}

const ByteString* FindImage(int32_t id) {
  for (int32_t i = 0; i < ImageTable.Count(); ++i) {
    ImageEntry* entry = static_cast<ImageEntry*>(ImageTable.Get(i));
    if (entry->id == id) return &entry->bytes;
  }
  return nullptr;
}

HICON LoadIconImage(int32_t id) {
  const ByteString* bytes = FindImage(id);
  if (!bytes) return nullptr;
  // Icons are only read from files or resources on every system this runs on. The file is made
  // anew under a free name: a file that another program made under that name meanwhile is
  // neither written, nor read, nor deleted, and a few names are tried before the icon is left
  // out.
  char path[kTempNameBufferSize];
  int written = FileWriteNameTaken;
  for (int tries = 0; tries < kIconFileTries && written == FileWriteNameTaken; ++tries) {
    written = bytes->WriteToFile(MakeTempFileName(path, ".ico"), CREATE_NEW);
  }
  if (written == FileWriteNameTaken || written == FileWriteCannotCreate) return nullptr;
  HICON icon = nullptr;
  if (written == FileWrittenWhole)
    icon = static_cast<HICON>(LoadImageA(nullptr, path, IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  DeleteFileA(path);
  return icon;
}

int32_t ReadBitmapFile(const uint8_t* bytes, uint32_t length, BitmapFileParts& parts) {
  if (length < kFileHeaderSize) return kBitmapTooShort;
  if (ReadLE16(bytes) != kBitmapSignature) return kNotABitmap;
  if (length < kFileHeaderSize + kInfoHeaderSize) return kBitmapTooShort;
  const uint8_t* info = bytes + kFileHeaderSize;
  // Other header sizes move the colour table; only the plain header is taken.
  if (ReadLE32(info) != kInfoHeaderSize) return kNotABitmap;
  uint32_t bitCount = ReadLE16(info + 14);
  uint32_t clrUsed = ReadLE32(info + 32);
  const uint32_t colours = bitCount > 8 ? 0 : clrUsed != 0 ? clrUsed : (1u << bitCount);
  // Beyond 32 bits the offset is given as 0xFFFFFFFF: no entry is that long either way.
  uint32_t bitsOffset = 0;
  if (__builtin_mul_overflow(colours, 4u, &bitsOffset) ||
      __builtin_add_overflow(bitsOffset, kFileHeaderSize + kInfoHeaderSize, &bitsOffset)) {
    bitsOffset = 0xFFFFFFFFu;
  }
  uint32_t pixelBytes = 0;
  if (!PixelBytesNeeded(info, pixelBytes)) return kNotABitmap;
  if (!RangeFits(bitsOffset, pixelBytes, length)) return kBitmapTooShort;
  parts.info = reinterpret_cast<const BITMAPINFO*>(info);
  parts.bits = bytes + bitsOffset;
  return kBitmapRead;
}

const BITMAPINFO* BitmapInfoForSystem(const BitmapFileParts& parts, BitmapInfoCopy& copy) {
  memcpy(&copy.header, parts.info, sizeof copy.header);
  if (copy.header.biBitCount <= 8) return parts.info;
  copy.header.biClrUsed = 0;
  copy.header.biClrImportant = 0;
  // ReadBitmapFile has found the masks inside the entry, where the pixel bits begin.
  if (copy.header.biCompression == BI_BITFIELDS) memcpy(copy.masks, parts.bits, sizeof copy.masks);
  return reinterpret_cast<const BITMAPINFO*>(&copy);
}

HBITMAP LoadBitmapImage(int32_t id, int32_t width, int32_t height) {
  const ByteString* bytes = FindImage(id);
  if (!bytes) return nullptr;
  BitmapFileParts parts;
  if (ReadBitmapFile(bytes->Data(), bytes->Length(), parts) != kBitmapRead) return nullptr;
  BitmapInfoCopy copy;
  const BITMAPINFO* info = BitmapInfoForSystem(parts, copy);
  const BITMAPINFOHEADER& header = copy.header;

  // A copy larger than the screen cannot be seen whole, and a template may name any size.
  const int32_t screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int32_t screenHeight = GetSystemMetrics(SM_CYSCREEN);
  if (width > screenWidth) width = screenWidth;
  if (height > screenHeight) height = screenHeight;

  HWND owner = CurrentWindow ? CurrentWindow->window : nullptr;
  HDC windowContext = GetDC(owner);
  HBITMAP result =
      // The header starts the information, which may lie unaligned in the entry: its address is
      // taken without a member access.
      CreateDIBitmap(windowContext, reinterpret_cast<const BITMAPINFOHEADER*>(info), CBM_INIT,
                     parts.bits, info, DIB_RGB_COLORS);
  if (result && WantsStretch(header, width, height)) {
    HDC memory = CreateCompatibleDC(windowContext);
    HBITMAP stretched = CreateCompatibleBitmap(windowContext, width, height);
    HBITMAP unused = stretched;  // whichever bitmap is not returned
    if (memory && stretched) {
      HGDIOBJ old = SelectObject(memory, stretched);
      // Each pixel of a shrunk copy takes one of the pixels it stands for: the default mode
      // ANDs them together, which darkens a picture towards black.
      SetStretchBltMode(memory, COLORONCOLOR);
      // The source rectangle is the whole image, whichever way its rows are stored.
      int lines = StretchBits(memory, 0, 0, width, height, 0, 0, header.biWidth,
                              RowCount(header), parts.bits, info, DIB_RGB_COLORS, SRCCOPY);
      SelectObject(memory, old);
      // Failure is 0 lines as well as GDI_ERROR; the copy then holds no picture.
      if (lines != 0 && lines != static_cast<int>(GDI_ERROR)) {
        unused = result;
        result = stretched;
      }
    }
    if (unused) DeleteObject(unused);
    if (memory) DeleteDC(memory);
  }
  ReleaseDC(owner, windowContext);
  return result;
}

void ApplyControlImage(ControlTemplate& control) {
  if (control.type == kStaticControl && control.subtype == kStaticBitmap) {
    if (control.imageId == kOwnIconImage || control.imageId == kNoImage) return;
    HBITMAP bitmap = LoadBitmapImage(control.imageId, control.width, control.height);
    control.image = bitmap;
    if (bitmap)
      SendMessageA(control.window, kSetStaticImage, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  } else if (control.type == kStaticControl && control.subtype == kStaticIcon) {
    HICON icon = nullptr;
    if (control.imageId == kOwnIconImage)
      icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kOwnIconId));
    else if (control.imageId != kNoImage)
      icon = LoadIconImage(control.imageId);
    control.image = icon;
    if (icon)
      SendMessageA(control.window, kSetStaticImage, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
  } else if (control.type == kButtonControl && (control.style & BS_BITMAP)) {
    HBITMAP bitmap = LoadBitmapImage(control.imageId, 0, 0);
    control.image = bitmap;
    SendMessageA(control.window, kSetButtonImage, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  }
}
