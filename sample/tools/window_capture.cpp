/*
 * Copies the window's rectangle from the screen into a memory bitmap, reorders its pixels to RGB
 * and writes them through EncodePng to the given path. Failing to get the rectangle, an empty one,
 * a failed bitmap creation or a file error returns false.
 */
#include "window_capture.h"

#include <stdio.h>

#include <vector>

#include "png_writer.h"

bool CaptureWindowAsPng(HWND window, const std::string& path) {
  RECT r;
  if (!GetWindowRect(window, &r)) return false;
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return false;

  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) {
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return false;
  }
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  // GDI may batch drawing calls; the copy must be finished before the bits are read directly.
  GdiFlush();

  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  const uint8_t* bgra = static_cast<const uint8_t*>(bits);
  // At 32 bits per pixel rows have no padding, so one index runs through the image. Bytes lie as
  // blue, green, red, unused.
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    rgb[i * 3] = bgra[i * 4 + 2];
    rgb[i * 3 + 1] = bgra[i * 4 + 1];
    rgb[i * 3 + 2] = bgra[i * 4];
  }
  // A bitmap still selected into a device context cannot be deleted. The pixels were copied out
  // before this, since bits goes with the bitmap.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);

  const std::string png = EncodePng(static_cast<uint32_t>(width), static_cast<uint32_t>(height), rgb);
  FILE* out = fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool written = fwrite(png.data(), 1, png.size(), out) == png.size();
  // fclose comes first so the file is closed even after a short write, and a failed final flush
  // counts as failure.
  return fclose(out) == 0 && written;
}
