#include "block/block_format.h"

namespace block_format {

const char* const kSectionHeaders[kSectionCount] = {"Shared:\r\n", "Backups:\r\n", "Files:\r\n",
                                                    "Directories:\r\n", "Registry:\r\n"};
const char* const kSectionWords[kSectionCount] = {
    "Shared:", "Backups:", "Files:", "Directories:", "Registry:"};

}  // namespace block_format
