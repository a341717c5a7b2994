// Registry keys of the system's own, which every program shares: a registry file that writes
// a value into one (an entry under ...\CurrentVersion\Run) writes the key too, but the key was
// there before the installation and stays after it.
#pragma once

#include <string>
#include <vector>

#include "block/installation.h"

// True for a shared key of the system (names compared without regard to ASCII letter case):
// HKEY_CLASSES_ROOT\CLSID, HKEY_LOCAL_MACHINE\Software\Classes\*\shellex,
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run, HKEY_CURRENT_USER\Environment...
bool IsSystemKey(RegistryRoot root, const std::vector<std::string>& path);
