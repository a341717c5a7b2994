// "window_snapshot TITLE FILE.png [TIMEOUT_MS]": waits for a visible top-level window with that
// title, copies what the screen shows of it, and writes that as a PNG file. Works where no
// window manager draws frames (a virtual display), because the window's own pixels are read
// from the screen.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "png_writer.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: window_snapshot TITLE FILE.png [TIMEOUT_MS]\n");
    return 2;
  }
  const DWORD timeout = argc > 3 ? strtoul(argv[3], nullptr, 10) : 10000;
  HWND window = nullptr;
  for (const DWORD start = GetTickCount(); GetTickCount() - start < timeout; Sleep(50)) {
    window = FindWindowA(nullptr, argv[1]);
    if (window && IsWindowVisible(window)) break;
    window = nullptr;
  }
  if (!window) {
    fprintf(stderr, "window_snapshot: no window titled \"%s\"\n", argv[1]);
    return 1;
  }
  // Let the window finish painting.
  Sleep(300);
  RECT r;
  GetWindowRect(window, &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return 1;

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
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  GdiFlush();

  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  const uint8_t* bgra = static_cast<const uint8_t*>(bits);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    rgb[i * 3] = bgra[i * 4 + 2];
    rgb[i * 3 + 1] = bgra[i * 4 + 1];
    rgb[i * 3 + 2] = bgra[i * 4];
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);

  const std::string png = EncodePng(static_cast<uint32_t>(width), static_cast<uint32_t>(height), rgb);
  FILE* out = fopen(argv[2], "wb");
  if (!out || fwrite(png.data(), 1, png.size(), out) != png.size()) {
    fprintf(stderr, "window_snapshot: cannot write %s\n", argv[2]);
    if (out) fclose(out);
    return 1;
  }
  fclose(out);
  printf("%dx%d\n", width, height);
  return 0;
}
