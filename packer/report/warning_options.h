// Warnings turned off by their ids: the command line's --no-warn <id>[,<id>...].
#pragma once

#include <set>
#include <string>

#include "block/warnings.h"

// Adds the ids of a --no-warn value ("hkcr-subtree,relative-path") to `off`; false, with
// `error` saying why, for an id that no warning has.
bool AddNoWarnIds(const std::string& list, std::set<std::string>& off, std::string& error);

// The warnings whose ids `off` does not hold, in their order.
Warnings WarningsLeft(const Warnings& warnings, const std::set<std::string>& off);
