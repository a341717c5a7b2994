// Windows compares paths and registry names without regard to letter case; describe folds ASCII
// letters, as the uninstaller does. Registry data words (dword:, hex:) read in either case too.
#pragma once

#include <cctype>
#include <string>

inline std::string AsciiLowercase(const std::string& text) {
  std::string folded = text;
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}
