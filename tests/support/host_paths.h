// Paths of build outputs as a Windows program under Wine sees them.
#pragma once

#include <string>

// Wine maps the Linux root as drive Z:, so /a/b.exe is Z:\a\b.exe.
std::string HostPath(const std::string& unixPath);

// The built programs that tests start. The uninstaller's copies are made of the file that the
// environment variable VELMAR_STUB names (a Linux or a Windows path), else of the shipped
// VelmarUninstaller.exe.
std::string UninstallerPath();
// velmar-pack, as built for Windows.
std::string PackerPath();
std::string ProbePath();
// Holds a file open: "file_holder PATH MILLISECONDS [read]", signalling with PATH.held;
// "read" lets others read the file but not write it.
std::string FileHolderPath();
// COM servers that leave "<their path>.log" behind when unregistered: a library (which also
// carries the version 1.2.3.4) and a server program; and a type library.
std::string ComLibraryPath();
// A COM library that imports the helper library from its own folder, and that library.
std::string ComDependentPath();
std::string ComHelperPath();
std::string ComServerPath();
std::string ComTypesPath();
// A library that leaves "<its path>.loaded" behind when it is loaded.
std::string PlantedLibraryPath();
