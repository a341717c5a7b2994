#include "description/wide_text.h"

#include <cstdint>

#include "description/code_page.h"

bool WideToUtf8(const std::wstring& wide, std::string& utf8, size_t& badAt) {
  utf8.clear();
  utf8.reserve(wide.size());
  for (size_t at = 0; at < wide.size(); ++at) {
    uint32_t unit = static_cast<uint32_t>(wide[at]);
    if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < wide.size() &&
        static_cast<uint32_t>(wide[at + 1]) >= 0xDC00 &&
        static_cast<uint32_t>(wide[at + 1]) <= 0xDFFF) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (static_cast<uint32_t>(wide[++at]) - 0xDC00);
    } else if ((unit >= 0xD800 && unit <= 0xDFFF) || unit > 0x10FFFF) {
      badAt = at;
      return false;
    }
    AppendUtf8(utf8, unit);
  }
  return true;
}
