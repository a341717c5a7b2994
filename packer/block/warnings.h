// Warnings: things a description may say that are allowed but that a run will likely not do as
// its author meant (a relative path, a directory listed before the directories inside it...).
//
// Readers add them to a Warnings list with an id and the JSON pointer of the place; they never
// change what is written. velmar-pack prints each on stderr as
// "<file>:<line>:<column>: warning[<id>]: <place>: <what>", drops those whose id --no-warn or
// the description's "noWarn" names, and with --strict treats the others as errors.
// Any reader of a description part (the registry, the window template, the images) takes a
// Warnings* that may be null, and adds to it in the order of the description.
#pragma once

#include <string>
#include <vector>

struct Warning {
  std::string id;     // one of kWarningIds: the name by which --no-warn turns it off
  std::string place;  // a JSON pointer, "" for the top level
  std::string what;
};

using Warnings = std::vector<Warning>;

inline void AddWarning(Warnings* warnings, const char* id, const std::string& place,
                       const std::string& what) {
  if (warnings) warnings->push_back({id, place, what});
}

// Every warning's id, with what it warns about, in the order of the description.
struct WarningId {
  const char* id;
  const char* about;
};
extern const WarningId kWarningIds[];
extern const size_t kWarningIdCount;
bool IsWarningId(const std::string& id);
// The ids joined by ", ", for messages.
std::string WarningIdList();

// "place: what", the place shown as "the top level" when it is "".
std::string WarningText(const Warning& warning);

// The JSON pointer token of an object key ("a/b" gives "a~1b").
std::string PointerToken(const std::string& key);
// A JSON pointer made short enough for a message: of one with more than 40 tokens, the first
// six and the last six, with the number left out between them
// ("/a/b/c/d/e/f/...(1020 more).../u/v/w/x/y/z"); tokens cut at 40 characters.
std::string ShortPointer(const std::string& pointer);
