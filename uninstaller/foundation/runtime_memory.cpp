// The uninstaller's operator new and delete: onto the global heap, whose functions the
// block and list buffers use too, so that the executable carries none of the C++ runtime's allocation and exception machinery.
//
// Only the non-throwing forms exist. They return null when the heap is exhausted, and say so,
// so the compiler keeps the null checks after them and runs no constructor on a null pointer.
// A plain `new` in the shipped code fails to link: every allocation is written
// `new (std::nothrow) T` and checked.
#include <windows.h>

#include <new>

// The tag object of the non-throwing forms, which the C++ library would otherwise define.
namespace std {
const nothrow_t nothrow{};
}

void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return GlobalAlloc(GMEM_FIXED, size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return GlobalAlloc(GMEM_FIXED, size ? size : 1);
}
void operator delete(void* p) noexcept {
  if (p) GlobalFree(p);
}
void operator delete[](void* p) noexcept {
  if (p) GlobalFree(p);
}
void operator delete(void* p, size_t) noexcept {
  if (p) GlobalFree(p);
}
void operator delete[](void* p, size_t) noexcept {
  if (p) GlobalFree(p);
}
