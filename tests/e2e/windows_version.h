// The system that Wine reports to the uninstaller copies an end-to-end suite runs. A run of a
// suite is for one value of Wine's "Version" setting (VELMAR_WINDOWS_VERSION, such as win95),
// given to each program the suite writes through Wine's per-program setting
// (HKCU\Software\Wine\AppDefaults\<file name>\Version): runs for different systems can go on
// side by side in the one prefix.
#pragma once

#include <string>

// Whether the programs of this run see the NT family (Windows 95, 98 and ME are not of it).
bool SeesNtFamily();

// The name under which the suite writes a program that must see the run's system. With a
// setting, the file name carries it and the test program's id ("app\uninstall1.exe" becomes
// "app\uninstall1-win95-1234.exe"), and Wine is told to report it to programs of that name
// until the suite ends. Without one the name is returned as it is.
std::string VersionedName(const std::string& name);
