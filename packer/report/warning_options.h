// Warnings turned off by their ids: the command line's --no-warn=<id>[,<id>...].
#pragma once

#include <set>
#include <string>
#include <vector>

#include "block/warnings.h"

// Takes every "--no-warn=<id>[,<id>...]" out of `args` and adds its ids to `off`; false, with
// `error` saying why, for an id that no warning has. The id "list" asks for the list of ids:
// it sets `listed` and turns nothing off.
bool TakeNoWarnOptions(std::vector<std::string>& args, std::set<std::string>& off, bool& listed,
                       std::string& error);

// The warnings whose ids `off` does not hold, in their order.
Warnings WarningsLeft(const Warnings& warnings, const std::set<std::string>& off);
