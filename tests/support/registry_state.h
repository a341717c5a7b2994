// Registry state for tests: keys and values made before a run and checked after it.
#pragma once

#include <windows.h>

#include <string>

bool SetRegistryString(HKEY root, const std::string& key, const std::string& name,
                       const std::string& value);
bool CreateRegistryKey(HKEY root, const std::string& key);
bool RegistryKeyExists(HKEY root, const std::string& key);
bool RegistryValueExists(HKEY root, const std::string& key, const std::string& name);
// Deletes the key with everything below it; a missing key is fine.
void DeleteRegistryTree(HKEY root, const std::string& key);
