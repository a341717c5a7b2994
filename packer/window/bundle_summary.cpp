/*
 * Turns the two window blocks of the interface bundle into lines of text. Each function passes
 * notes to the parser, which selects the lenient reading, so a damaged block still yields the
 * records before its damage. The summaries word their problem lines from the reading record that
 * the parser fills, and drop the notes and the error text. SummarizeTemplate can also collect the
 * image ids that controls ask for, in the same form as ImageIds lists those the images block
 * holds.
 */
#include "window/bundle_summary.h"

#include <sstream>

#include "block/byte_text.h"
#include "window/template_block.h"
#include "window/template_names.h"

namespace {

// A number of things, written "1 byte", "12 bytes".
struct Counted {
  size_t count;
  const char* what;
};
// Only a count of 1 leaves out the "s", so 0 gives "0 bytes"; the word must be one whose plural
// just adds an "s".
std::ostream& operator<<(std::ostream& out, const Counted& counted) {
  return out << counted.count << " " << counted.what << (counted.count == 1 ? "" : "s");
}

// What the image's first bytes say it is.
void DescribeKind(std::ostream& out, const std::string& image) {
  const template_names::ImageKind kind = template_names::DescribeImage(image);
  if (kind.bitmapFile && !kind.sizeRead) {
    out << "bitmap, cut off before the end of its info header";
  } else if (kind.bitmapFile) {
    out << "bitmap " << kind.width << " x " << kind.height << ", " << kind.bitsPerPixel
        << " bits per pixel";
  } else if (kind.iconFile) {
    out << "icon with " << Counted{kind.imageCount, "image"};
    // The size belongs to the first image, so it is left out when the icon file lists none or its
    // size could not be read.
    if (kind.imageCount && kind.sizeRead)
      out << ", the first " << kind.width << " x " << kind.height;
  } else {
    out << "neither a bitmap (\"BM\") nor an icon file: no control can show it";
  }
}

}  // namespace

std::vector<std::string> SummarizeTemplate(const std::string& block,
                                           std::vector<int32_t>* imageIds) {
  if (block.empty()) return {"empty: the uninstaller shows no window"};
  if (block.compare(0, 3, template_format::kTemplateSignature) != 0) {
    return {"does not start with the signature \"RTT\" (it starts with " +
            QuoteBytes(block.substr(0, 3)) + "): the uninstaller shows no window"};
  }
  WindowTemplate window;
  TemplateReading reading;
  std::vector<std::string> notes;
  std::string error;
  // The result can be ignored: the signature was checked above, so the one failure left is a
  // header cut short, which headerRead shows. The window then keeps its defaults, so its fields
  // must not be printed before that test.
  ParseTemplateBlock(block, window, error, &notes, &reading);
  std::ostringstream summary;
  summary << "signature \"RTT\", format version " << reading.version;
  if (!reading.headerRead) {
    summary << "; the block ends inside the window header";
    return {summary.str()};
  }
  summary << ", window " << window.width << " x " << window.height << ", caption "
          << QuoteBytes(window.caption) << ", font " << QuoteBytes(window.faceName) << ", "
          << Counted{reading.controlCount, "control"};
  std::vector<std::string> lines = {summary.str()};
  // Ids are appended to what the caller already has, in control order and with repeats, and only
  // for the controls that were read.
  if (imageIds) {
    for (const TemplateControl& control : window.controls) {
      if (ShowsBlockImage(control)) imageIds->push_back(control.imageId);
    }
  }
  const size_t read = window.controls.size();
  std::ostringstream problem;
  // The cut must be tested first, because it also leaves fewer controls than the header claims.
  // Without a cut, fewer means the limit was reached: a count of 1030 gives 1024 read and 6
  // ignored.
  if (reading.controlCut) {
    problem << "control record " << read
            << " is cut off by the end of the block: the uninstaller stops reading there, "
               "keeping the "
            << Counted{read, "control"} << " before it";
  } else if (read < reading.controlCount) {
    problem << "the uninstaller reads the first " << read << " controls and ignores the other "
            << reading.controlCount - read;
  } else if (reading.bytesAfter) {
    problem << Counted{reading.bytesAfter, "byte"} << " after the last control are ignored";
  }
  // The position is still 0 when no branch above wrote anything.
  if (problem.tellp() > 0) lines.push_back(problem.str());
  return lines;
}

std::vector<std::string> SummarizeImages(const std::string& block) {
  if (block.empty()) return {"empty: no pictures"};
  std::vector<ImageRecord> images;
  ImagesReading reading;
  std::vector<std::string> notes;
  std::string error;
  ParseImagesBlock(block, images, error, &notes, &reading);
  // Tested before the count, which is also 0 when it could not be read.
  if (!reading.countRead) return {"shorter than its 4-byte count: no pictures"};
  if (reading.count <= 0) return {"count " + std::to_string(reading.count) + ": no pictures"};
  std::vector<std::string> lines;
  for (const ImageRecord& image : images) {
    std::ostringstream line;
    line << "id " << image.id << ": ";
    DescribeKind(line, image.bytes);
    line << ", " << Counted{image.bytes.size(), "byte"};
    lines.push_back(line.str());
  }
  std::ostringstream problem;
  if (reading.recordCut) {
    problem << "image record " << images.size() << " at offset " << reading.cutAt
            << " is cut off by the end of the block";
  } else if (reading.bytesAfter) {
    problem << Counted{reading.bytesAfter, "byte"} << " after the last image are ignored";
  }
  if (problem.tellp() > 0) lines.push_back(problem.str());
  return lines;
}

std::vector<int32_t> ImageIds(const std::string& block) {
  std::vector<ImageRecord> images;
  std::vector<std::string> notes;
  std::string error;
  ParseImagesBlock(block, images, error, &notes);
  std::vector<int32_t> ids;
  for (const ImageRecord& image : images) ids.push_back(image.id);
  return ids;
}
