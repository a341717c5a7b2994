/*
 * Defines the header texts without CR LF that the header declares.
 */
#include "block/block_format.h"

namespace block_format {

const char* const kSectionWords[kSectionCount] = {
    "Shared:", "Backups:", "Files:", "Directories:", "Registry:"};

}  // namespace block_format
