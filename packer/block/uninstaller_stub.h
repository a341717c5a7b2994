// What a file given to pack as its stub is. The stub must be the uninstaller as built: a
// Windows program whose manifest (resource type 24) names the uninstaller's assembly, with
// nothing after its program image but the zero bytes that signing pads with (a signature
// itself is taken off before, signed_file.h).
//
// The bytes are untrusted: every offset is checked against the bytes that are there.
#pragma once

#include <string>

// The assembly that the uninstaller's manifest names (uninstaller/resources).
extern const char* const kUninstallerAssemblyName;

// True when the bytes are the uninstaller as built; otherwise `what` says what the file is
// ("it is not a Windows program: it starts with ...").
bool IsUninstallerStub(const std::string& bytes, std::string& what);

// The name of the first assemblyIdentity in the program's manifest: "" when the program
// carries no manifest or its manifest names none. `found` tells a manifest without a name
// from none.
std::string ManifestAssemblyName(const std::string& bytes, bool& found);
