// The JSON description of an installation (packer/README.md shows its keys).
//
// JSON texts are UTF-8; each code point U+0000 to U+00FF stands for the byte of that value,
// so a description can hold any single-byte text.
#pragma once

#include <string>
#include <vector>

#include "installation.h"

// Reads a description. templateFile and imagesFile are relative to baseFolder. On failure,
// `error` names the place, as a JSON pointer ("/backups/0/versionMS: ...") or, for a syntax
// error, as "line L, column C: ...", and says what is wrong.
bool InstallationFromJson(const std::string& json, const std::string& baseFolder, Installation& out,
                          std::string& error);
// Likewise, with what cannot work as written (a window without WS_VISIBLE, an image that no
// control can show, ...) in warnings, each as "place: what".
bool InstallationFromJson(const std::string& json, const std::string& baseFolder, Installation& out,
                          std::string& error, std::vector<std::string>* warnings);

// The description that InstallationFromJson reads back as this installation: every key
// written out, the template and images blocks as hex, bytes of 0x80 and above as \u00XX.
std::string InstallationToJson(const Installation& installation);
