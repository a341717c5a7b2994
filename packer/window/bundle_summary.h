// Short readable summaries of the dialog-template and images blocks, for the dump: enough to
// see whether the window can appear and which pictures it has, without the full models.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "signature \"RTT\", format version 5, window 400 x 300, caption \"Setup\", 12 controls",
// then one line per problem found (a missing signature, records cut off by the block's end).
// With imageIds, the image ids that its controls show (bitmap and icon statics, bitmap
// buttons; the uninstaller's own icon -1 and "no image" -2 left out) are added to it.
std::vector<std::string> SummarizeTemplate(const std::string& block,
                                           std::vector<int32_t>* imageIds = nullptr);
// One line per image: "id 3: bitmap 120 x 60, 8 bits per pixel, 10,294 bytes", and a line per
// problem (records cut off by the block's end).
std::vector<std::string> SummarizeImages(const std::string& block);
// The ids of the images that the images block holds, in its order.
std::vector<int32_t> ImageIds(const std::string& block);
