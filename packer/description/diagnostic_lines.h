// The lines in which pack reports on a description, in the form that editors and build logs
// read: "<file>:<line>:<column>: error: <place>: <what>" and
// "<file>:<line>:<column>: warning[<id>]: <place>: <what>" (text_places.h finds the line and
// column of the place's JSON pointer).
#pragma once

#include <string>
#include <vector>

#include "block/warnings.h"

// The line for a message of InstallationFromJson about the description `json` read from
// `file`; "velmar-pack: <file>: <message>" for a message that names no place in the text.
std::string ErrorLine(const std::string& file, const std::string& json,
                      const std::string& message);
// One line for each warning, in their order.
std::vector<std::string> WarningLines(const std::string& file, const std::string& json,
                                      const Warnings& warnings);
