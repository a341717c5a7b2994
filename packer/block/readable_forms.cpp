/*
 * Converts registry roots, removal flags, value actions, versions and file times between stored
 * numbers and readable text, and splits key paths into names. Where a number has no readable form
 * the text is "". The public parsers return false for text they do not know and set their numeric
 * results only on success. File times go through a pair of calendar functions that count days from
 * 1970 and are shifted to 1601.
 */
#include "block/readable_forms.h"

#include <cstdio>

#include "block/block_format.h"

// In the order of RegistryRoot, like the long names, since RootFromName uses one index for both.
const char* const kRegistryRootShortNames[kRegistryRootCount] = {"HKCR", "HKCU", "HKLM", "HKU"};

// The match is exact, including case: "HKLM" is found, "hklm" is not.
bool RootFromName(const std::string& name, RegistryRoot& root) {
  for (int index = 0; index < kRegistryRootCount; ++index) {
    if (name == kRegistryRootNames[index] || name == kRegistryRootShortNames[index]) {
      root = static_cast<RegistryRoot>(index);
      return true;
    }
  }
  return false;
}

// Empty names inside the path are kept for the caller to judge: "A\\B" with two backslashes gives
// "A", "" and "B", and a leading backslash gives an empty first name.
std::vector<std::string> SplitKeyPath(const std::string& text) {
  std::vector<std::string> names;
  size_t start = 0;
  while (true) {
    const size_t backslash = text.find('\\', start);
    names.push_back(
        text.substr(start, backslash == std::string::npos ? backslash : backslash - start));
    if (backslash == std::string::npos) break;
    start = backslash + 1;
  }
  // Drops one trailing backslash, so "A\B\" equals "A\B". The size test keeps the result from
  // becoming empty: "" gives one empty name.
  if (names.size() > 1 && names.back().empty()) names.pop_back();
  return names;
}

using namespace block_format;

namespace {

// Flags match only as a whole, so any other combination has no name.
const struct {
  const char* name;
  uint32_t flags;
} kRemoveForms[] = {{"never", 0},
                    {"ifNoSubkeys", kRemoveKeyFlag},
                    {"ifEmpty", kRemoveKeyFlag | kOnlyWhenEmptyFlag},
                    {"withSubtree", kRemoveKeyFlag | kWithEverythingFlag}};

// A file time counts steps of 100 nanoseconds.
const uint64_t kTicksPerSecond = 10000000;
// 369 years of 365 days plus 89 leap days.
const int64_t kDaysFrom1601To1970 = 134774;

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  // Years are counted from March, so that a leap day falls at the end; January and February belong
  // to the year before.
  year -= month <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  // March is month 0 here, and (153 * m + 2) / 5 gives the days before month m. For 1970-01-01 the
  // month is 10 and dayOfYear 306; dayOfEra is then 135080, and 4 * 146097 + 135080 - 719468 = 0.
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years.
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
  // Takes out the leap days before dividing by 365: day 135080 gives (135080 - 92 + 3 - 0) / 365 =
  // 369.
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
  day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2);
}

// The month must be 1 to 12, since it indexes the table.
unsigned DaysInMonth(int64_t year, unsigned month) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// `count` digits at `at`, as a number; false when they are not all digits.
bool Digits(const std::string& text, size_t at, size_t count, unsigned& value) {
  // On failure `value` may hold the digits read so far, so callers must not use it then.
  if (text.size() < at + count) return false;
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (!Digit(text[i])) return false;
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
  }
  return true;
}

}  // namespace

std::string RemoveName(uint32_t flags) {
  for (const auto& form : kRemoveForms) {
    if (form.flags == flags) return form.name;
  }
  return "";
}

bool FlagsFromRemoveName(const std::string& name, uint32_t& flags) {
  for (const auto& form : kRemoveForms) {
    if (name == form.name) {
      flags = form.flags;
      return true;
    }
  }
  return false;
}

std::string ActionName(uint32_t action) {
  return action == kDeleteValueAction ? "delete" : action == 0 ? "keep" : "";
}

bool ActionFromName(const std::string& name, uint32_t& action) {
  if (name == "delete") {
    action = kDeleteValueAction;
  } else if (name == "keep") {
    action = 0;
  } else {
    return false;
  }
  return true;
}

std::string VersionText(uint32_t versionMS, uint32_t versionLS) {
  return std::to_string(versionMS >> 16) + "." + std::to_string(versionMS & 0xFFFF) + "." +
         std::to_string(versionLS >> 16) + "." + std::to_string(versionLS & 0xFFFF);
}

bool ParseVersion(const std::string& text, uint32_t& versionMS, uint32_t& versionLS) {
  uint32_t parts[4];
  size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part) {
      if (at >= text.size() || text[at] != '.') return false;
      ++at;
    }
    const size_t start = at;
    uint32_t value = 0;
    // Six digits at most keep the value far from overflowing before the range check. A seventh is
    // left over and fails as a missing '.' or as text after the end.
    while (at < text.size() && Digit(text[at]) && at - start < 6) {
      value = value * 10 + static_cast<uint32_t>(text[at++] - '0');
    }
    if (at == start || value > 0xFFFF) return false;
    parts[part] = value;
  }
  if (at != text.size()) return false;
  versionMS = parts[0] << 16 | parts[1];
  versionLS = parts[2] << 16 | parts[3];
  return true;
}

std::string FileTimeText(uint32_t timeHigh, uint32_t timeLow) {
  const uint64_t ticks = static_cast<uint64_t>(timeHigh) << 32 | timeLow;
  const uint64_t seconds = ticks / kTicksPerSecond;
  const unsigned fraction = static_cast<unsigned>(ticks % kTicksPerSecond);
  int64_t year;
  unsigned month, day;
  CivilFromDays(static_cast<int64_t>(seconds / 86400) - kDaysFrom1601To1970, year, month, day);
  // Larger years would not fit the four digits that ParseFileTime reads.
  if (year > 9999) return "";
  const unsigned secondOfDay = static_cast<unsigned>(seconds % 86400);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%02u", static_cast<int>(year), month,
                day, secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
  std::string result = text;
  if (fraction) {
    char digits[8];
    // The padding keeps leading zeros: 50 ticks become "0000050" and, with the zeros at the end
    // removed, ".000005". The fraction is not zero here, so the removal stops at a digit.
    std::snprintf(digits, sizeof digits, "%07u", fraction);
    std::string fractionText = digits;
    while (fractionText.back() == '0') fractionText.pop_back();
    result += "." + fractionText;
  }
  return result + "Z";
}

bool ParseFileTime(const std::string& text, uint32_t& timeHigh, uint32_t& timeLow,
                   std::string& problem) {
  const char* const form = " (the form is \"2024-01-31T12:00:00Z\", in UTC)";
  unsigned year, month, day, hour, minute, second;
  // The length is checked before single characters are read; 20 is the shortest full form and
  // makes index 19 valid below.
  if (!Digits(text, 0, 4, year) || text.size() < 20 || text[4] != '-' ||
      !Digits(text, 5, 2, month) || text[7] != '-' || !Digits(text, 8, 2, day) ||
      text[10] != 'T' || !Digits(text, 11, 2, hour) || text[13] != ':' ||
      !Digits(text, 14, 2, minute) || text[16] != ':' || !Digits(text, 17, 2, second)) {
    problem = "is not a date and time" + std::string(form);
    return false;
  }
  size_t at = 19;
  uint64_t fraction = 0;
  if (text[at] == '.') {
    size_t digits = 0;
    for (++at; at < text.size() && Digit(text[at]); ++at, ++digits) {
      if (digits == 7) {
        problem = "has more than 7 digits after the seconds: a file time counts 100 nanoseconds";
        return false;
      }
      fraction = fraction * 10 + static_cast<uint64_t>(text[at] - '0');
    }
    if (!digits) {
      problem = "has no digits after the seconds' '.'" + std::string(form);
      return false;
    }
    // Scales to seven digits, so that ".25" becomes 2500000 ticks.
    for (; digits < 7; ++digits) fraction *= 10;
  }
  // After a fraction `at` may be the end of the text; the first test then fails the text before
  // text[at] is read.
  if (at + 1 != text.size() || text[at] != 'Z') {
    problem = "must end in 'Z': times are in UTC" + std::string(form);
    return false;
  }
  // The month is tested before DaysInMonth uses it as an index. A leap second, 60, is refused.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    problem = "is not a valid date and time";
    return false;
  }
  if (year < 1601) {
    problem = "is before 1601-01-01, where file times begin";
    return false;
  }
  // Not negative, as the year is at least 1601; 1601-01-01 itself gives 0.
  const uint64_t days = static_cast<uint64_t>(DaysFromCivil(year, month, day) + kDaysFrom1601To1970);
  // `days` is 64 bits wide, which carries the whole sum in 64 bits; even the year 9999 fits.
  const uint64_t ticks =
      ((days * 86400 + hour * 3600 + minute * 60 + second) * kTicksPerSecond) + fraction;
  timeHigh = static_cast<uint32_t>(ticks >> 32);
  timeLow = static_cast<uint32_t>(ticks);
  return true;
}
