// The readable form of an installation that `velmar-pack dump` prints.
#pragma once

#include <string>

#include "installation.h"

// One line per item, nested items indented by two spaces; texts in double quotes, with bytes
// outside printable ASCII written as \xNN.
std::string DescribeInstallation(const Installation& installation);
