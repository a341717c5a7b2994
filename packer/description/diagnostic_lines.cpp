#include "description/diagnostic_lines.h"

#include "description/text_places.h"

namespace {

std::string At(const std::string& file, const TextPlace& place) {
  return file + ":" + std::to_string(place.line) + ":" + std::to_string(place.column) + ": ";
}

std::string PlaceText(const std::string& pointer) {
  return pointer.empty() ? "the top level" : pointer;
}

}  // namespace

std::string ErrorLine(const std::string& file, const std::string& json,
                      const std::string& message) {
  MessagePlace place;
  if (!SplitMessagePlace(message, place)) return "velmar-pack: " + file + ": " + message;
  if (place.atPosition) return At(file, place.position) + "error: " + place.what;
  return At(file, FindTextPlaces(json, {place.pointer}).front()) + "error: " +
         PlaceText(place.pointer) + ": " + place.what;
}

std::vector<std::string> WarningLines(const std::string& file, const std::string& json,
                                      const Warnings& warnings) {
  std::vector<std::string> pointers;
  for (const Warning& warning : warnings) pointers.push_back(warning.place);
  const std::vector<TextPlace> places = FindTextPlaces(json, pointers);
  std::vector<std::string> lines;
  for (size_t i = 0; i < warnings.size(); ++i) {
    lines.push_back(At(file, places[i]) + "warning[" + warnings[i].id + "]: " +
                    WarningText(warnings[i]));
  }
  return lines;
}
