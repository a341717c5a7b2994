// What a window template and its images may say but what cannot work as the author probably
// means: a window that never appears, links that stay markup, images that no control shows.
#pragma once

#include <string>

#include "block/warnings.h"

// Adds warnings with places under "/interface/window" and "/interface/images", as the
// description that `dump --json` gives names them. A block that is no template adds nothing
// (a missing window has a warning of its own).
void FindTemplateWarnings(const std::string& templateBlock, const std::string& imagesBlock,
                          Warnings& warnings);
