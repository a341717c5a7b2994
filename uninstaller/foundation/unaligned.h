// Numbers read at any address, aligned or not, in the byte order of the machine: the uninstaller
// runs on x86 only, which loads them so.
#pragma once

#include <stdint.h>

typedef uint32_t __attribute__((may_alias, aligned(1))) Unaligned32;
typedef uint16_t __attribute__((may_alias, aligned(1))) Unaligned16;
