// The uninstaller's operator new and delete: straight onto the process heap, so that the
// executable carries none of the C++ runtime's allocation and exception machinery. Allocation
// failures are not handled (new then yields null).
#include <windows.h>

#include <stddef.h>

void* operator new(size_t size) { return HeapAlloc(GetProcessHeap(), 0, size ? size : 1); }
void* operator new[](size_t size) { return HeapAlloc(GetProcessHeap(), 0, size ? size : 1); }
void operator delete(void* p) noexcept {
  if (p) HeapFree(GetProcessHeap(), 0, p);
}
void operator delete[](void* p) noexcept {
  if (p) HeapFree(GetProcessHeap(), 0, p);
}
void operator delete(void* p, size_t) noexcept {
  if (p) HeapFree(GetProcessHeap(), 0, p);
}
void operator delete[](void* p, size_t) noexcept {
  if (p) HeapFree(GetProcessHeap(), 0, p);
}
