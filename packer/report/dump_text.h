// The readable form of an installation that `velmar-pack dump` prints.
#pragma once

#include <string>

#include "block/block_reader.h"
#include "block/byte_text.h"
#include "block/installation.h"

// One line per item, nested items indented by two spaces; block bytes quoted by QuoteBytes.
// The interface shows each message, the messages a run may ask for but the block lacks, and
// summaries of the template and images blocks. Of a damaged block only the parts before
// readUpTo are shown.
std::string DescribeInstallation(const Installation& installation,
                                 BlockPart readUpTo = BlockPart::All);
