// The dialog-template and images blocks in readable lines, for `dump`.
#pragma once

#include <string>
#include <vector>

// Lines describing the blocks as the uninstaller reads them, each starting with indent. What the
// uninstaller reads differently from what it appears to say (cut records, ignored bytes,
// images that a control cannot show) is listed as notes.
std::string DescribeTemplateAndImages(const std::string& templateBlock,
                                      const std::string& imagesBlock, const std::string& indent);
