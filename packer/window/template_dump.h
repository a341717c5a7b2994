// The window of a dialog-template block in readable lines, for `dump`: the window's fields and
// every control, as the uninstaller reads them (a record cut short ends the list).
#pragma once

#include <string>

// Lines each starting with indent; "" when the block is no template the uninstaller reads.
std::string DescribeWindow(const std::string& templateBlock, const std::string& indent);
