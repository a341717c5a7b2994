// The keys that each object of a description may have, as the readers accept them. The
// description's JSON Schema (packer/description.schema.json) defines one object of the same
// name under "$defs" for each, with these properties; a test holds the two in step.
#pragma once

#include <set>
#include <string>
#include <vector>

struct DescriptionObject {
  const char* name;  // the schema's "$defs" entry
  std::set<std::string> keys;
};

// description (the top level), interface, message, shared, backup, registry, registryRoot,
// value, key, layers, layer, window, font, control, link, image.
const std::vector<DescriptionObject>& DescriptionObjects();

// The keys of one of them, by name (an unknown name is a programming error: empty).
const std::set<std::string>& DescriptionKeys(const char* object);
