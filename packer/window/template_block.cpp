/*
 * Converts the dialog-template and images blocks to records and back. The builders write fields in
 * the order in which the parsers read them, so a change to one side needs the same change on the
 * other. Both parsers go through Reader, whose first failure sticks, so a run of reads can be
 * checked once at its end. A null notes pointer selects the exact reading, otherwise damage after
 * the header or image count is noted and what came before it is kept. Records are gathered in a
 * local value and handed to the caller only on success.
 */
#include "window/template_block.h"

#include "block/block_format.h"

using namespace template_format;

namespace {

using block_format::AppendBE32;

// High byte first: 400 (0x0190) is written as 01 90. The casts keep the low eight bits.
void AppendBE16(std::string& out, uint16_t value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value);
}

// The length goes before the text and there is no terminator, so a text may hold NUL bytes.
void AppendCounted(std::string& out, const std::string& text) {
  AppendBE32(out, static_cast<uint32_t>(text.size()));
  out += text;
}

// Bounded reads over a block; the first read that does not fit records an error.
class Reader {
public:
  // Keeps references to both arguments, so the block and the error string must outlive the reader.
  Reader(const std::string& block, std::string& error) : block_(block), error_(error) {}

  bool Ok() const { return ok_; }
  size_t At() const { return at_; }
  // Cannot wrap below zero, since the position moves only after Need has found enough bytes.
  size_t Left() const { return block_.size() - at_; }

  // Gives 0 when the read does not fit, and after any earlier failure; the position then stays
  // where it was. A caller must look at Ok before trusting a 0.
  uint32_t U32(const char* what) {
    if (!Need(4, what)) return 0;
    uint32_t value = block_format::ReadBE32(block_, at_);
    at_ += 4;
    return value;
  }
  int32_t I32(const char* what) { return static_cast<int32_t>(U32(what)); }
  uint16_t U16(const char* what) {
    if (!Need(2, what)) return 0;
    uint16_t value = block_format::ReadBE16(block_, at_);
    at_ += 2;
    return value;
  }
  std::string Bytes(size_t count, const char* what) {
    if (!Need(count, what)) return std::string();
    std::string value = block_.substr(at_, count);
    at_ += count;
    return value;
  }
  // If the length itself cannot be read, Bytes fails too and gives an empty string, so no separate
  // check is needed.
  std::string Counted(const char* what) {
    uint32_t count = U32(what);
    return Bytes(count, what);
  }
  // Only the first message is kept, because later reads fail merely as a result of it.
  void Fail(const std::string& message) {
    if (ok_) error_ = message;
    ok_ = false;
  }

private:
  // Compares the count with what is left instead of adding it to the position, so a huge length
  // from the block cannot overflow the sum.
  bool Need(size_t count, const char* what) {
    if (ok_ && count > Left())
      Fail(std::string(what) + " runs past the end of the block (offset " + std::to_string(at_) +
           ")");
    return ok_;
  }

  const std::string& block_;
  std::string& error_;
  size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

bool ShowsImage(const TemplateControl& control) {
  // The style bit is tested on buttons only, as the same bit means something else on other control
  // types.
  return (control.type == kStaticControl &&
          (control.subtype == kStaticIcon || control.subtype == kStaticBitmap)) ||
         (control.type == kButtonControl && (control.style & kBitmapButtonStyle));
}

bool ShowsBlockImage(const TemplateControl& control) {
  // The two special ids are excluded for statics alone: a bitmap button with id -1 or -2 still
  // counts as showing an image from the block.
  return ShowsImage(control) &&
         !(control.type == kStaticControl &&
           (control.imageId == kOwnIconImage || control.imageId == kNoImage));
}

std::string BuildTemplateBlock(const WindowTemplate& window) {
  std::string out = kTemplateSignature;
  AppendBE32(out, window.version);
  if (window.version >= 3) {
    AppendBE32(out, static_cast<uint32_t>(window.skippedRecords.size()));
    for (const std::string& record : window.skippedRecords) {
      // The length word counts four bytes fewer than the record has: 10 bytes are written with
      // length 6. A record under four bytes gets length 0 and is padded with zeros to four,
      // because the parser takes at least that many.
      AppendBE32(out, static_cast<uint32_t>(record.size() < 4 ? 0 : record.size() - 4));
      out += record;
      if (record.size() < 4) out.append(4 - record.size(), '\0');
    }
  }
  for (uint32_t value : {window.style, window.extendedStyle, window.reserved1, window.reserved2,
                         window.placement, static_cast<uint32_t>(window.x),
                         static_cast<uint32_t>(window.y), static_cast<uint32_t>(window.width),
                         static_cast<uint32_t>(window.height)})
    AppendBE32(out, value);
  AppendBE16(out, window.fontSize);
  AppendBE16(out, window.fontFlags);
  AppendCounted(out, window.faceName);
  AppendCounted(out, window.caption);
  AppendBE32(out, static_cast<uint32_t>(window.controls.size()));
  for (const TemplateControl& c : window.controls) {
    AppendBE32(out, c.style);
    AppendBE32(out, c.extendedStyle);
    AppendBE32(out, static_cast<uint32_t>(c.type));
    AppendBE32(out, c.subtype);
    // The version decides which words a record has. This one is in version 1 only and the extra
    // value further down from version 5 on; the parser makes the same two tests, and a mismatch
    // would shift every later field.
    if (window.version == 1) AppendBE32(out, c.versionOneWord);
    for (uint32_t value : {c.id, static_cast<uint32_t>(c.x), static_cast<uint32_t>(c.y),
                           static_cast<uint32_t>(c.width), static_cast<uint32_t>(c.height),
                           c.textColour, c.backgroundColour})
      AppendBE32(out, value);
    if (window.version >= 5) AppendBE32(out, c.extraValue);
    AppendCounted(out, c.text);
    AppendBE32(out, static_cast<uint32_t>(c.imageId));
  }
  return out;
}

bool ParseTemplateBlock(const std::string& block, WindowTemplate& out, std::string& error) {
  return ParseTemplateBlock(block, out, error, nullptr);
}

bool ParseTemplateBlock(const std::string& block, WindowTemplate& out, std::string& error,
                        std::vector<std::string>* notes, TemplateReading* reading) {
  TemplateReading unused;
  TemplateReading& how = reading ? *reading : unused;
  // Cleared first, so that a failure on any path leaves no values from an earlier reading in the
  // caller's record.
  how = TemplateReading();
  // A block shorter than three bytes compares unequal here, so it is refused as well.
  if (block.compare(0, 3, kTemplateSignature) != 0) {
    error = std::string("dialog-template block: it does not begin with the signature \"") +
            kTemplateSignature + "\"";
    return false;
  }
  Reader in(block, error);
  in.Bytes(3, "the signature");
  WindowTemplate window;
  window.version = in.U32("the format version");
  how.version = window.version;
  if (window.version >= 3) {
    uint32_t count = in.U32("the skipped list's count");
    // The count comes from the block and may be far too large; the Ok test ends the loop at the
    // first record that does not fit.
    for (uint32_t i = 0; i < count && in.Ok(); ++i) {
      uint32_t length = in.U32("a skipped record");
      window.skippedRecords.push_back(in.Bytes(static_cast<size_t>(length) + 4, "a skipped record"));
    }
  }
  window.style = in.U32("the window header");
  window.extendedStyle = in.U32("the window header");
  window.reserved1 = in.U32("the window header");
  window.reserved2 = in.U32("the window header");
  window.placement = in.U32("the window header");
  window.x = in.I32("the window header");
  window.y = in.I32("the window header");
  window.width = in.I32("the window header");
  window.height = in.I32("the window header");
  window.fontSize = in.U16("the window header");
  window.fontFlags = in.U16("the window header");
  window.faceName = in.Counted("the face name");
  window.caption = in.Counted("the caption");
  uint32_t count = in.U32("the control count");
  // One check covers everything since the signature, as failed reads only gave zeros and empty
  // strings. A cut up to this point is an error in both readings, and the caller's window is left
  // untouched.
  if (!in.Ok()) {
    error = "dialog-template block: " + error;
    return false;
  }
  how.headerRead = true;
  how.controlCount = count;
  // The uninstaller stops after its most controls; the exact reading takes them all.
  const uint32_t read = notes && count > kMostTemplateControls ? kMostTemplateControls : count;
  for (uint32_t i = 0; i < read && in.Ok(); ++i) {
    std::string what = "control record " + std::to_string(i + 1);
    const char* w = what.c_str();
    TemplateControl c;
    c.style = in.U32(w);
    c.extendedStyle = in.U32(w);
    c.type = in.I32(w);
    c.subtype = in.U32(w);
    if (window.version == 1) c.versionOneWord = in.U32(w);
    c.id = in.U32(w);
    c.x = in.I32(w);
    c.y = in.I32(w);
    c.width = in.I32(w);
    c.height = in.I32(w);
    c.textColour = in.U32(w);
    c.backgroundColour = in.U32(w);
    if (window.version >= 5) c.extraValue = in.U32(w);
    c.text = in.Counted(w);
    c.imageId = in.I32(w);
    // Leaves before the push, so a control that was only partly read is not kept.
    if (!in.Ok()) break;
    // In a template before version 4 the uninstaller draws a list box in the window text and
    // window colours, whatever colours its record holds.
    if (notes && window.version < 4 && c.type == kListBoxControl &&
        (c.textColour != kWindowTextSentinel || c.backgroundColour != kWindowSentinel)) {
      notes->push_back("dialog-template block: " + what + " is a list box of a version " +
                       std::to_string(window.version) +
                       " template: the uninstaller draws it in the window text and window "
                       "colours, not the stored ones");
      // The record now differs from the stored bytes, so a block built from it would not match the
      // original. The exact reading leaves the stored colours alone.
      c.textColour = kWindowTextSentinel;
      c.backgroundColour = kWindowSentinel;
    }
    window.controls.push_back(c);
  }
  // The header was whole, so a failure here can only come from a control record. This must be
  // taken before the Fail for leftover bytes below, which would otherwise look like a cut record.
  how.controlCut = !in.Ok();
  // After the control limit the rest holds unread records, so it is not counted as bytes after the
  // last control.
  if (in.Ok() && read == count) how.bytesAfter = in.Left();
  if (notes && !in.Ok()) {
    notes->push_back("dialog-template block: " + error + "; the uninstaller reads the " +
                     std::to_string(window.controls.size()) + " controls before it");
  } else if (notes && read < count) {
    notes->push_back("dialog-template block: of its " + std::to_string(count) +
                     " controls the uninstaller reads the first " + std::to_string(read) +
                     " and ignores the rest");
  } else if (notes && in.Left() != 0) {
    notes->push_back("dialog-template block: " + std::to_string(in.Left()) +
                     " bytes after the last control are ignored");
  } else {
    // The exact reading ends up here, and so does the lenient one when it found nothing to note;
    // both tests then let it through.
    if (in.Ok() && in.Left() != 0)
      in.Fail(std::to_string(in.Left()) + " bytes after the last control");
    if (!in.Ok()) {
      error = "dialog-template block: " + error;
      return false;
    }
  }
  out = window;
  return true;
}

// Within an entry the length comes before the id. One image with id 3 and two bytes gives the
// words 1, 2 and 3 and then the bytes, 14 bytes in all.
std::string BuildImagesBlock(const std::vector<ImageRecord>& images) {
  std::string out;
  AppendBE32(out, static_cast<uint32_t>(images.size()));
  for (const ImageRecord& image : images) {
    AppendBE32(out, static_cast<uint32_t>(image.bytes.size()));
    AppendBE32(out, static_cast<uint32_t>(image.id));
    out += image.bytes;
  }
  return out;
}

bool ParseImagesBlock(const std::string& block, std::vector<ImageRecord>& out,
                      std::string& error) {
  return ParseImagesBlock(block, out, error, nullptr);
}

bool ParseImagesBlock(const std::string& block, std::vector<ImageRecord>& out,
                      std::string& error, std::vector<std::string>* notes,
                      ImagesReading* reading) {
  ImagesReading unused;
  ImagesReading& how = reading ? *reading : unused;
  how = ImagesReading();
  // Unlike the template parser, this one empties the caller's list at once, so a failure leaves it
  // with no images.
  out.clear();
  if (block.empty()) return true;
  if (notes && block.size() < 4) {
    notes->push_back("images block: " + std::to_string(block.size()) +
                     " bytes, too short for a count: the uninstaller takes no images");
    return true;
  }
  Reader in(block, error);
  int32_t count = in.I32("the image count");
  how.countRead = in.Ok();
  how.count = count;
  // The count is read as signed, so a first byte of 0x80 or more makes it negative. The lenient
  // reading returns success here with an empty list; the exact one turns it into an error below.
  if (notes && count < 0) {
    notes->push_back("images block: the count " + std::to_string(count) +
                     " is negative: the uninstaller takes no images");
    return true;
  }
  if (in.Ok() && count < 0) in.Fail("negative image count " + std::to_string(count));
  std::vector<ImageRecord> images;
  for (int32_t i = 0; i < count && in.Ok(); ++i) {
    std::string what = "image record " + std::to_string(i + 1);
    // Remembered before the length and id are read, because they move the position even when the
    // image bytes then do not fit. With a first image of 10 bytes the second record starts at 4 +
    // 8 + 10 = 22.
    const size_t recordAt = in.At();
    uint32_t length = in.U32(what.c_str());
    ImageRecord image;
    image.id = in.I32(what.c_str());
    image.bytes = in.Bytes(length, what.c_str());
    if (in.Ok()) images.push_back(image);
    else how.cutAt = recordAt;
  }
  // As for the template, this is taken before leftover bytes can set the reader to failed.
  how.recordCut = !in.Ok();
  if (in.Ok()) how.bytesAfter = in.Left();
  if (notes && !in.Ok()) {
    // The error string keeps the reader's message although the result is true, so callers must go
    // by the result and not by whether the string is empty.
    notes->push_back("images block: " + error + "; the uninstaller takes the " +
                     std::to_string(images.size()) + " images before it");
  } else if (notes && in.Left() != 0) {
    notes->push_back("images block: " + std::to_string(in.Left()) +
                     " bytes after the last image are ignored");
  } else {
    if (in.Ok() && in.Left() != 0)
      in.Fail(std::to_string(in.Left()) + " bytes after the last image");
    if (!in.Ok()) {
      error = "images block: " + error;
      return false;
    }
  }
  out = images;
  return true;
}
