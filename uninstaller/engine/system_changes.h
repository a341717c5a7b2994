// The system's own calls behind the change operations of the registry walk and of the deletions
// at restart. The change operations of a real run (changes.cpp) use them, and so does the fuzz
// build, which leaves out the rest of those operations (COM, the program runner).
#pragma once

#include <windows.h>

#include "foundation/byte_string.h"
#include "foundation/pointer_list.h"

LONG WINAPI SystemOpenKey(HKEY parent, const PointerList* path, const char* name, REGSAM access,
                          HKEY* result);
LONG WINAPI SystemEnumEntry(HKEY key, const PointerList* path, bool values, DWORD index, char* name,
                            DWORD* size);
LONG WINAPI SystemDeleteValue(HKEY key, const PointerList* path, const char* name);
LONG WINAPI SystemDeleteKey(HKEY parent, const PointerList* path, const char* name);
BOOL WINAPI SystemScheduleAtRestart(const char* path);
int WINAPI SystemWriteWininit(const ByteString& contents, const char* path);
