// Reading the fields of a JSON description: every part of the description (the installation,
// the window template, the images) reads its values through these, so that texts, numbers,
// readable forms and places read and fail alike throughout.
//
// - Texts of the block go through Text(), in the description's code page.
// - A readable form and its numbers are never given together (OneForm).
// - Places are JSON pointers (Member, Element); errors are DescriptionError("place", "what"),
//   which shortens long pointers.
// - Warnings go to `warnings` (may be null) with AddWarning, in the order of the description.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>

#include "block/warnings.h"
#include "description/code_page.h"
#include "description/file_bytes.h"

// Read into a map-keyed JSON value, so that looking up a key costs a logarithm, not a scan.
using Json = nlohmann::json;

const size_t kShownLength = 40;  // characters of a text repeated in a message

// "place: what is wrong"; the place is a JSON pointer, shortened when it is long.
struct DescriptionError : std::runtime_error {
  DescriptionError(const std::string& place, const std::string& what)
      : std::runtime_error((place.empty() ? std::string("the top level") : ShortPointer(place)) +
                           ": " + what) {}
};

inline std::string Member(const std::string& place, const std::string& key) {
  return place + "/" + PointerToken(key);
}
inline std::string Element(const std::string& place, size_t index) {
  return place + "/" + std::to_string(index);
}

// A text of the description for a message: quoted, cut when long.
inline std::string Excerpt(const std::string& utf8) {
  if (utf8.size() <= kShownLength) return "\"" + utf8 + "\"";
  size_t cut = kShownLength;
  while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
  return "\"" + utf8.substr(0, cut) + "...\"";
}

class DescriptionFields {
 public:
  explicit DescriptionFields(Warnings* warnings) : warnings_(warnings) {
    FindCodePage(kDefaultCodePage, codePage_);
  }

  // A readable form and the numbers it stands for are never given together.
  static void OneForm(const Json& object, const std::string& place, const char* readable,
                      const char* first, const char* second = nullptr) {
    if (!object.contains(readable)) return;
    for (const char* numeric : {first, second}) {
      if (numeric && object.contains(numeric)) {
        throw DescriptionError(place, std::string("give \"") + readable + "\" or \"" + numeric +
                                          "\", not both: they set the same number");
      }
    }
  }

  // Visits the elements of the optional array object[key].
  template <typename Visit>
  void ForEach(const Json& object, const std::string& place, const std::string& key, Visit visit) {
    if (!object.contains(key)) return;
    const std::string arrayPlace = Member(place, key);
    const Json& array = object[key];
    if (!array.is_array()) throw DescriptionError(arrayPlace, MustBe("an array", array));
    for (size_t i = 0; i < array.size(); ++i) visit(array[i], Element(arrayPlace, i));
  }

  static std::string MustBe(const std::string& expected, const Json& value) {
    return "must be " + expected + ", not " + Describe(value);
  }

  static std::string Describe(const Json& value) {
    if (value.is_null()) return "null";
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    if (value.is_number()) return "the number " + value.dump();
    if (value.is_string()) return "a string";
    if (value.is_array()) return "an array";
    return "an object";
  }

  static void Object(const Json& value, const std::string& place,
                     const std::set<std::string>& allowed) {
    if (!value.is_object()) throw DescriptionError(place, MustBe("an object", value));
    for (const auto& item : value.items()) {
      if (!allowed.count(item.key())) {
        std::string known;
        for (const std::string& key : allowed) known += (known.empty() ? "" : ", ") + key;
        throw DescriptionError(Member(place, item.key()),
                               "is not a key of this object (known keys: " + known + ")");
      }
    }
  }

  static const Json& Required(const Json& object, const std::string& place, const char* key) {
    if (!object.contains(key)) throw DescriptionError(Member(place, key), "is missing");
    return object[key];
  }

  // A JSON string that is a notation, not a text of the block (a version, a time, a word).
  static std::string Plain(const Json& value, const std::string& place) {
    if (!value.is_string()) throw DescriptionError(place, MustBe("a string", value));
    return value.get<std::string>();
  }

  // A text of the block, in the description's code page.
  std::string Text(const Json& value, const std::string& place) const {
    if (!value.is_string()) throw DescriptionError(place, MustBe("a string", value));
    std::string bytes, problem;
    if (!EncodeText(value.get_ref<const std::string&>(), codePage_, bytes, problem)) {
      throw DescriptionError(place, problem + (codePage_.high ? "; choose the installation's "
                                                                "code page with \"codePage\""
                                                              : ""));
    }
    return bytes;
  }

  static std::string Hex(const Json& value, const std::string& place,
                         uint64_t maxBytes = kMaxBundleFileSize) {
    if (!value.is_string()) throw DescriptionError(place, MustBe("a string of hex digits", value));
    const std::string& digits = value.get_ref<const std::string&>();
    if (digits.size() % 2) throw DescriptionError(place, "has an odd number of hex digits");
    if (digits.size() / 2 > maxBytes) {
      throw DescriptionError(place, "holds " + std::to_string(digits.size() / 2) +
                                        " bytes, more than the " + SizeText(maxBytes) +
                                        " such a block may have");
    }
    std::string bytes;
    bytes.reserve(digits.size() / 2);
    for (size_t i = 0; i < digits.size(); i += 2) {
      int pair = 0;
      for (size_t k = i; k < i + 2; ++k) {
        const char c = digits[k];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) {
          throw DescriptionError(place,
                                 "character " + std::to_string(k + 1) + " is not a hex digit");
        }
        pair = pair * 16 + digit;
      }
      bytes += static_cast<char>(pair);
    }
    return bytes;
  }

  static bool Bool(const Json& value, const std::string& place) {
    if (!value.is_boolean()) throw DescriptionError(place, MustBe("true or false", value));
    return value.get<bool>();
  }

  static int64_t Integer(const Json& value, const std::string& place, int64_t low, int64_t high,
                         const char* kind) {
    const std::string range =
        " (" + std::string(kind) + ": " + std::to_string(low) + " to " + std::to_string(high) + ")";
    if (value.is_number_unsigned()) {
      const uint64_t number = value.get<uint64_t>();
      if (number > static_cast<uint64_t>(high)) {
        throw DescriptionError(place, value.dump() + " is out of range" + range);
      }
      return static_cast<int64_t>(number);
    }
    if (value.is_number_integer()) {
      const int64_t number = value.get<int64_t>();
      if (number < low || number > high) {
        throw DescriptionError(place, value.dump() + " is out of range" + range);
      }
      return number;
    }
    if (value.is_number_float()) {
      const double number = value.get<double>();
      // Integers too large for 64 bits reach here as floating-point numbers.
      if (std::floor(number) == number && (number < low || number > high)) {
        throw DescriptionError(place, value.dump() + " is out of range" + range);
      }
      throw DescriptionError(place, "must be an integer" + range + ", not " + value.dump());
    }
    throw DescriptionError(place, MustBe("an integer" + range, value));
  }

  static uint32_t Unsigned32(const Json& value, const std::string& place) {
    return static_cast<uint32_t>(
        Integer(value, place, 0, std::numeric_limits<uint32_t>::max(), "unsigned 32-bit"));
  }
  static int32_t Signed32(const Json& value, const std::string& place) {
    return static_cast<int32_t>(Integer(value, place, std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max(), "signed 32-bit"));
  }
  static uint8_t Byte(const Json& value, const std::string& place) {
    return static_cast<uint8_t>(Integer(value, place, 0, 255, "byte"));
  }

 protected:
  CodePage codePage_;
  Warnings* warnings_;
};
