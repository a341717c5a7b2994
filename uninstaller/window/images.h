// The pictures of the template window: the images block's table of (id, image file bytes),
// and the icons and bitmaps made from it for controls.
#pragma once

#include <windows.h>

#include <stdint.h>

#include "format/window_template.h"
#include "foundation/byte_string.h"
#include "foundation/pointer_list.h"
#include "window/dialog_template.h"

struct ImageEntry {
  ByteString bytes;  // an .ico or a .bmp file; the control that uses it decides which
  int32_t id = 0;
};

// Process-wide, in block order; entries are never removed.
extern PointerList ImageTable;

// Icon static image ids with a meaning of their own.
using format::kOwnIconImage;  // the program's icon group 101
using format::kNoImage;
const WORD kOwnIconId = 101;

enum ImagesResult {
  ImagesRead = 1,
  ImagesNoBlock = -1,   // no block, or one shorter than its count
  ImagesNoMemory = -2,  // an entry cannot be allocated
};
// Appends the block's entries to ImageTable: an ImagesResult. A record that runs past the block
// ends the reading; the entries before it stay.
int32_t ParseImages(const ByteString* block);
// The bytes of the first entry with this id, or null.
const ByteString* FindImage(int32_t id);

// The icon stored under id, at its own size, or null. Goes through a temporary ".ico" file,
// which is always deleted again.
HICON LoadIconImage(int32_t id);
// The bitmap stored under id, stretched to width x height when both are above 0 and differ from
// the stored size; null when there is none or it cannot be read. A stretched copy is at most
// the screen's size in each direction; when the stretch fails, the bitmap keeps its stored size.
HBITMAP LoadBitmapImage(int32_t id, int32_t width, int32_t height);

const int32_t kBitmapRead = 1;
const int32_t kBitmapTooShort = -1;     // the entry ends before what its headers describe
const int32_t kNotABitmap = -9;         // no "BM", or a header form that is not taken
struct BitmapFileParts {
  const BITMAPINFO* info;  // inside the entry; may be unaligned
  const uint8_t* bits;     // inside the entry, with all the pixel bits after it
};
// Finds the info header and the pixel bits of a .bmp file: kBitmapRead, or kBitmapTooShort or
// kNotABitmap. Success means that every byte the system reads to make the bitmap lies inside
// bytes[0, length).
int32_t ReadBitmapFile(const uint8_t* bytes, uint32_t length, BitmapFileParts& parts);

// The bitmap information that the system is handed. With more than 8 bits per pixel the bits
// need no colour table and the entry holds none, yet the system reads biClrUsed entries after
// the header: such a bitmap gets a copy of its header with no colour count, followed by the
// three colour masks where its header asks for them. Bitmaps of fewer bits per pixel get the
// header inside the entry, with its colour table.
struct BitmapInfoCopy {
  BITMAPINFOHEADER header;
  DWORD masks[3];
};
const BITMAPINFO* BitmapInfoForSystem(const BitmapFileParts& parts, BitmapInfoCopy& copy);

// Draws a bitmap's bits stretched; StretchDIBits unless a test substitutes it.
typedef int(WINAPI* StretchBitsFunction)(HDC, int, int, int, int, int, int, int, int,
                                         const void*, const BITMAPINFO*, UINT, DWORD);
extern StretchBitsFunction StretchBits;

// Gives a freshly created control the picture that its kind and image id ask for.
void ApplyControlImage(ControlTemplate& control);
