// The window and its images in the JSON description: "window" and "images" inside
// "interface" (packer/README.md shows the keys). They are written to the dialog-template and
// images blocks, and read back from them for `dump --json`.
#pragma once

#include <functional>
#include <string>

#include "description/code_page.h"
#include "description/description_fields.h"

using OrderedJson = nlohmann::ordered_json;

// The bytes of the file that a JSON string at place names, relative to the description.
using NamedFileReader = std::function<std::string(const Json& name, const std::string& place)>;

// The dialog-template block of a "window" object at place; texts through fields, in the
// description's code page. Errors are thrown as DescriptionError; what cannot work as written
// is found on the block by FindTemplateWarnings (template_checks.h).
std::string TemplateBlockFromJson(const Json& window, const std::string& place,
                                  const DescriptionFields& fields);
// The images block of an "images" array at place.
std::string ImagesBlockFromJson(const Json& images, const std::string& place,
                                const NamedFileReader& readFile);

// The readable forms, or null when the block cannot be written back from them byte for byte
// (then the description gives it as hex). Texts are decoded in codePage.
OrderedJson TemplateBlockToJson(const std::string& block, const CodePage& codePage);
OrderedJson ImagesBlockToJson(const std::string& block);
