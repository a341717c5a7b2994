// The window and its images in the JSON description: "window" and "images" inside
// "interface" (packer/README.md shows the keys). They are written to the dialog-template and
// images blocks, and read back from them for `dump --json`.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

using DescriptionJson = nlohmann::ordered_json;

// What the description as a whole decides for its parts: how texts become bytes, where files
// are, and how errors and warnings are reported.
class DescriptionConventions {
 public:
  virtual ~DescriptionConventions() = default;
  // A JSON string as the bytes of a single-byte text.
  virtual std::string Text(const DescriptionJson& value, const std::string& place) = 0;
  // The bytes of the file that a JSON string names, relative to the description.
  virtual std::string FileBytes(const DescriptionJson& value, const std::string& place) = 0;
  // Bytes as a JSON string; false when the description's texts cannot show them exactly.
  virtual bool JsonText(const std::string& bytes, DescriptionJson& text) = 0;
  // Something that cannot work as the author probably means; the block is written anyway.
  virtual void Warn(const std::string& place, const std::string& message) = 0;
  // Ends the reading with an error; does not return.
  [[noreturn]] virtual void Fail(const std::string& place, const std::string& message) = 0;
};

// The dialog-template block of a "window" object at place.
std::string TemplateBlockFromJson(const DescriptionJson& window, const std::string& place,
                                  DescriptionConventions& conventions);
// The images block of an "images" array at place.
std::string ImagesBlockFromJson(const DescriptionJson& images, const std::string& place,
                                DescriptionConventions& conventions);
// Warnings about the window and images together: images that controls lack or cannot show.
void CheckWindowImages(const std::string& templateBlock, const std::string& imagesBlock,
                       const std::string& place, DescriptionConventions& conventions);

// The readable forms, or null when the block cannot be written back from them byte for byte
// (then the dump gives it as hex).
DescriptionJson TemplateBlockToJson(const std::string& block,
                                    DescriptionConventions& conventions);
DescriptionJson ImagesBlockToJson(const std::string& block, DescriptionConventions& conventions);
