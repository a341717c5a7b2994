// Which programs hold a file open: Windows Vista and later tell it through their Restart
// Manager (rstrtmgr.dll, loaded from the system directory and looked up at run time). It is only
// asked, never told to close anything. Older systems have none, and one that names nobody (Wine's)
// leaves the lines that name a file in use as they are.
#pragma once

#include "foundation/byte_string.h"

// Appends " (held by Notepad, process 1234; Other, process 99)" to text and returns true when
// the system names a program that holds the file; false, with text unchanged, otherwise.
extern bool (*AppendFileHolders)(const char* path, ByteString& text);
