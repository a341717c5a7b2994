// Where the places of a description stand in its text, for messages in the form that editors
// and build logs read ("description.json:12:5: error: /files/3: ...").
#pragma once

#include <string>
#include <vector>

struct TextPlace {
  size_t line = 1, column = 1;  // from 1; a column counts bytes
};

// The places of JSON pointers in a JSON text that parses: of each pointer, the deepest value
// it names that the text holds (a pointer to an absent key, or one shortened by ShortPointer,
// gives its parent's place); an object member at its key, an array element at its first
// character, the top level at its first character. One pass over the text for all pointers.
std::vector<TextPlace> FindTextPlaces(const std::string& json,
                                      const std::vector<std::string>& pointers);

// A message of InstallationFromJson's, "<place>: <what>", split into the JSON pointer that its
// place names ("" for "the top level") and, for a syntax error's "line L, column C: ...", the
// place itself. False when the message starts with neither.
struct MessagePlace {
  std::string pointer;
  bool atPosition = false;  // a syntax error: `position` holds the place, `what` the rest
  TextPlace position;
  std::string what;
};
bool SplitMessagePlace(const std::string& message, MessagePlace& place);
