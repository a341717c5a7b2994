// The JSON description of an installation (packer/README.md shows its keys).
//
// The description is UTF-8 text. Its texts are written into the block in the code page that its
// top-level "codePage" names (1252 when absent; see code_page.h); "latin1" takes each code
// point U+0000 to U+00FF as the byte of that value, so a description can hold any bytes.
//
// Numbers of the block have readable forms (readable_forms.h): "remove": "ifEmpty" for flags 3,
// "version": "1.2.3.4", "time": "2024-01-31T12:00:00Z", the roots as HKCU... The numeric forms
// stay accepted; giving both for one field is an error.
#pragma once

#include <set>
#include <string>

#include "block/block_format.h"
#include "block/installation.h"
#include "block/warnings.h"

// JSON nesting deeper than this is refused while the description is read. It leaves room for
// the registry's key levels (two JSON levels each) and little more.
const int kMaxJsonDepth = 2 * block_format::kMaxKeyNesting + 8;

// Reads a description. templateFile and imagesFile are relative to baseFolder. On failure,
// `error` names the place, as a JSON pointer ("/backups/0/versionMS: ...") or, for a syntax
// error, as "line L, column C: ...", and says what is wrong. Warnings (warnings.h), when asked
// for, are added in the order of the description, but for those whose ids the description's
// "noWarn" lists; `noWarn`, when given, receives those ids, for warnings the caller gives.
bool InstallationFromJson(const std::string& json, const std::string& baseFolder, Installation& out,
                          std::string& error, Warnings* warnings = nullptr,
                          std::set<std::string>* noWarn = nullptr);

// The description that InstallationFromJson reads back as this installation, written with the
// writers that describe uses (description_records.h): readable forms wherever they are exact,
// values equal to their defaults left out, the template and images blocks as "window" and
// "images" where those give them back byte for byte (as hex otherwise), the roots by their short
// names (HKCU). Texts are in code page 1252 when every text of the installation has a character
// there, else the description says "codePage": "latin1" and writes bytes of 0x80 and above as
// \u0080 to \u00FF.
std::string InstallationToJson(const Installation& installation);
