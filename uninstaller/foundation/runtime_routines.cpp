// The memory and string routines that the compiler emits calls to (block copies, clearing,
// comparisons) and that the code uses directly. The shipped binaries link no C run-time, which
// is not present on every system they run on, so these are the project's own. Copies and fills
// go four bytes at a time with the string instructions, which every 486 has.
//
// This file is compiled with -fno-builtin and without loop-to-call rewriting: otherwise the
// compiler would turn the loops below back into calls to the very functions they define.
#include <stddef.h>

// Tests build this file with the routines renamed, to check them beside the C run-time's.
#ifndef RUNTIME_NAME
#define RUNTIME_NAME(name) name
#endif

extern "C" {

void* RUNTIME_NAME(memcpy)(void* target, const void* source, size_t count) {
  void* result = target;
  size_t words = count >> 2;
  size_t rest = count & 3;
  __asm__ volatile("rep movsl\n\tmovl %3, %%ecx\n\trep movsb"
                   : "+D"(target), "+S"(source), "+c"(words)
                   : "r"(rest)
                   : "memory");
  return result;
}

void* RUNTIME_NAME(memmove)(void* target, const void* source, size_t count) {
  unsigned char* to = static_cast<unsigned char*>(target);
  const unsigned char* from = static_cast<const unsigned char*>(source);
  // A forward copy is safe unless the target starts inside the source.
  if (to <= from || to >= from + count) return RUNTIME_NAME(memcpy)(target, source, count);
  // Backwards, byte by byte from the last byte, with the direction flag set for the copy only.
  to += count - 1;
  from += count - 1;
  __asm__ volatile("std\n\trep movsb\n\tcld"
                   : "+D"(to), "+S"(from), "+c"(count)
                   :
                   : "memory");
  return target;
}

void* RUNTIME_NAME(memset)(void* target, int value, size_t count) {
  void* result = target;
  const unsigned int byte = static_cast<unsigned char>(value);
  const unsigned int word = byte * 0x01010101u;
  size_t words = count >> 2;
  size_t rest = count & 3;
  __asm__ volatile("rep stosl\n\tmovl %3, %%ecx\n\trep stosb"
                   : "+D"(target), "+c"(words)
                   : "a"(word), "r"(rest)
                   : "memory");
  return result;
}

int RUNTIME_NAME(memcmp)(const void* left, const void* right, size_t count) {
  const unsigned char* a = static_cast<const unsigned char*>(left);
  const unsigned char* b = static_cast<const unsigned char*>(right);
  for (size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

void* RUNTIME_NAME(memchr)(const void* bytes, int value, size_t count) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  const unsigned char wanted = static_cast<unsigned char>(value);
  for (size_t i = 0; i < count; ++i) {
    if (p[i] == wanted) return const_cast<unsigned char*>(p + i);
  }
  return nullptr;
}

size_t RUNTIME_NAME(strlen)(const char* text) {
  const char* end = text;
  while (*end) ++end;
  return static_cast<size_t>(end - text);
}

}  // extern "C"
