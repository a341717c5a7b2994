// Removing the COM registration of a server file before the file itself is deleted.
#pragma once

#include "foundation/byte_string.h"

// path: the server file's full path. By its extension: ".tlb" is unregistered as a type
// library, ".exe" is started with "/unregserver", anything else is loaded as a library and
// its DllUnregisterServer called; a path without any "." is left alone. The current directory
// is the server's folder meanwhile and is restored on every path. True when the server's
// unregistration ran: the type library's UnRegisterTypeLib or the library's DllUnregisterServer
// was called, or the server program was started and ended (its exit code tells nothing). A
// server program is waited for until it ends, at most ServerProgramWait milliseconds, with the
// thread's window messages handled meanwhile; one that runs on is logged as not ended in time,
// and the call is false for it.
bool WINAPI UnregisterComServer(const char* path);

// How UnregisterComServer takes the file, by its path.
enum ComServerKind { NoComServer, ComTypeLibrary, ComServerProgram, ComServerLibrary };
ComServerKind ComServerKindOf(const ByteString& path);

// 10 seconds, unless a test waits less.
extern unsigned long ServerProgramWait;
