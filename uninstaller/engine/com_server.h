// Removing the COM registration of a server file before the file itself is deleted.
#pragma once

#include "foundation/byte_string.h"

// path: the server file's full path. By its extension: ".tlb" is unregistered as a type
// library, ".exe" is started with "/unregserver", anything else is loaded as a library and
// its DllUnregisterServer called; a path without any "." is left alone. The current directory
// is the server's folder meanwhile and is restored on every path. True when the server's
// unregistration ran: the type library's UnRegisterTypeLib or the library's DllUnregisterServer
// was called, or the server program was started (its outcome is not known). A server program
// is waited for until it ends, at most kServerProgramWait milliseconds, with the thread's
// window messages handled meanwhile.
bool UnregisterComServer(const char* path);

// How UnregisterComServer takes the file, by its path.
enum ComServerKind { NoComServer, ComTypeLibrary, ComServerProgram, ComServerLibrary };
ComServerKind ComServerKindOf(const ByteString& path);

const unsigned long kServerProgramWait = 10000;
