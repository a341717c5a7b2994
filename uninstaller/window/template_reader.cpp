#include "template_reader.h"

#include <new>

#include "foundation/unaligned.h"
#include "info/message_table.h"

namespace {

const int32_t kCaptionHeight = 18;  // stored window heights include an unscaled caption

// Bounded big-endian reads; once a read does not fit, every later one fails too.
class BlockCursor {
public:
  // Reads from start on, which lies inside the block.
  BlockCursor(const ByteString& block, uint32_t start)
      : block_(block), position_(start), ok_(true) {}

  bool Ok() const { return ok_; }
  uint32_t Position() const { return position_; }

  void Skip(uint32_t count) {
    if (!Fits(count)) return;
    position_ += count;
  }
  uint32_t Read32() {
    if (!Fits(4)) return 0;
    uint32_t value = __builtin_bswap32(*reinterpret_cast<const Unaligned32*>(Here()));
    position_ += 4;
    return value;
  }
  // A 4-byte length, then that many bytes.
  void ReadText(ByteString& out) {
    uint32_t count = Read32();
    if (!Fits(count)) return;
    out.AssignBytes(Here(), count);
    position_ += count;
  }

private:
  const uint8_t* Here() const { return block_.Data() + position_; }
  bool Fits(uint32_t count) {
    if (ok_ && count > block_.Length() - position_) ok_ = false;
    return ok_;
  }

  const ByteString& block_;
  uint32_t position_;
  bool ok_;
};

bool ReadWindowHeader(BlockCursor& in, DialogTemplate& window) {
  window.style = in.Read32();
  window.extendedStyle = in.Read32();
  window.reserved1 = in.Read32();
  window.reserved2 = in.Read32();
  window.placement = in.Read32();
  window.x = static_cast<int32_t>(in.Read32());
  window.y = static_cast<int32_t>(in.Read32());
  window.width = static_cast<int32_t>(in.Read32());
  window.height = static_cast<int32_t>(in.Read32());
  // The font's size and flags, 16 bits each.
  const uint32_t font = in.Read32();
  window.fontSize = static_cast<uint16_t>(font >> 16);
  window.fontFlags = static_cast<uint16_t>(font);
  in.ReadText(window.faceName);
  in.ReadText(window.caption);
  return in.Ok();
}

// False when the record does not fit in the rest of the block.
bool ReadControlRecord(BlockCursor& in, uint32_t version, ControlTemplate& control) {
  control.style = in.Read32();
  control.extendedStyle = in.Read32();
  control.type = static_cast<int32_t>(in.Read32());
  control.subtype = in.Read32();
  if (version == 1) in.Skip(4);
  control.id = in.Read32();
  control.x = static_cast<int32_t>(in.Read32());
  control.y = static_cast<int32_t>(in.Read32());
  control.width = static_cast<int32_t>(in.Read32());
  control.height = static_cast<int32_t>(in.Read32());
  control.textColour = in.Read32();
  control.backgroundColour = in.Read32();
  control.extraValue = version >= 5 ? in.Read32() : 0;
  in.ReadText(control.text);
  control.imageId = static_cast<int32_t>(in.Read32());
  if (version < 4 && control.type == kListBoxControl) {
    control.textColour = kWindowTextSentinel;
    control.backgroundColour = kWindowSentinel;
  }
  return in.Ok();
}

COLORREF ResolveColour(COLORREF stored) {
  switch (stored) {
    case kButtonFaceSentinel: return GetSysColor(COLOR_BTNFACE);
    case kWindowSentinel: return GetSysColor(COLOR_WINDOW);
    case kWindowTextSentinel: return GetSysColor(COLOR_WINDOWTEXT);
    default: return stored;
  }
}

HBRUSH MakeBackgroundBrush(const ControlTemplate& control) {
  bool textStatic = control.type == kStaticControl && control.subtype <= kStaticNoText;
  bool brushedType = control.type == 2 || control.type == 3 || control.type == 4 ||
                     control.type == kEditControl || control.type == kListBoxControl ||
                     control.type == 9;
  if (textStatic || brushedType) {
    if (control.backgroundColour == kTransparentSentinel)
      return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    return CreateSolidBrush(control.backgroundColour);
  }
  // An icon static paints its own background, even when that colour is the transparent mark.
  if (control.type == kStaticControl && control.subtype == kStaticIcon)
    return CreateSolidBrush(control.backgroundColour);
  return nullptr;
}

HFONT MakeFont(DialogTemplate& window, int height, int weight, bool underline) {
  return CreateFontA(height, 0, 0, 0, weight, (window.fontFlags & kItalicFont) ? TRUE : FALSE,
                     underline ? TRUE : FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     window.faceName.CStr());
}

}  // namespace

// Called from several places, it stays one function: inlined, each copy costs more than the call.
__attribute__((noinline)) int32_t Clamp32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int32_t ScaleByDpi(int32_t value) {
  // value = 1000 q + r with q and r of value's sign, so value * scale / 1000 truncates to
  // q * scale + r * scale / 1000: one 32-bit division, and the product's sum in 64 bits.
  int32_t whole = value / 1000, part = value % 1000;
  return Clamp32(static_cast<int64_t>(whole) * DpiScale + part * DpiScale / 1000);
}

void SelectLanguageText(ByteString& text, int32_t languageId) {
  // The language asked for, then language 1.
  const int32_t languages[] = {languageId, 1};
  for (int32_t language : languages) {
    char opening[24];
    char closing[24];
    const int openingLength = wsprintfA(opening, "<LangID=%d>", language);
    wsprintfA(closing, "</LangID=%d>", language);
    const int32_t start = text.FindText(opening, 0, true);
    const int32_t end = start >= 0 ? text.FindText(closing, static_cast<uint32_t>(start), true) : -1;
    if (end < 0) continue;
    const uint32_t from = static_cast<uint32_t>(start + openingLength);
    // A closing tag inside the opening one ("<LangID=1</LangID=1>>") leaves nothing between
    // them.
    const uint32_t count = static_cast<uint32_t>(end) > from ? static_cast<uint32_t>(end) - from : 0;
    text.Assign(text.Substring(from, count));
    return;
  }
}

void PrepareControl(ControlTemplate& control) {
  if (control.type == kStaticControl && control.subtype == kStaticNoText)
    control.text.Assign("");
  else if (control.text.Length() != 0)
    SelectLanguageText(control.text, LanguageId);

  control.textColour = ResolveColour(control.textColour);
  control.backgroundColour = ResolveColour(control.backgroundColour);
  control.normalTextColour = control.textColour;

  control.backgroundBrush = MakeBackgroundBrush(control);

  // At 96 dots per inch the scaling gives each value back as it is.
  control.x = ScaleByDpi(control.x);
  control.y = ScaleByDpi(control.y);
  control.width = ScaleByDpi(control.width);
  control.height = ScaleByDpi(control.height);
}

int32_t ParseTemplate(DialogTemplate& window, const ByteString& block) {
  if (block.Length() < 3 || memcmp(block.Data(), kTemplateSignature, 3) != 0) {
    return TemplateNotATemplate;
  }
  BlockCursor in(block, sizeof kTemplateSignature - 1);
  uint32_t version = in.Read32();
  if (version >= 3) {
    // A list that this reader has no use for: records of a length, then length + 4 bytes.
    // Each record takes at least 8 bytes, so the loop ends with the block.
    uint32_t count = in.Read32();
    for (uint32_t i = 0; i < count && in.Ok(); ++i) {
      uint32_t length = in.Read32();
      in.Skip(length);
      in.Skip(4);
    }
  }
  if (!ReadWindowHeader(in, window)) return TemplateNotATemplate;
  if (DpiScale != 1000) {
    window.width = ScaleByDpi(window.width);
    int32_t belowCaption = Clamp32(static_cast<int64_t>(window.height) - kCaptionHeight);
    window.height = Clamp32(static_cast<int64_t>(ScaleByDpi(belowCaption)) + kCaptionHeight);
  }

  uint32_t count = in.Read32();
  if (!in.Ok()) return TemplateNotATemplate;
  if (count > kMostTemplateControls) count = kMostTemplateControls;
  // Every record consumes at least 52 bytes or fails, so the loop ends with the block.
  for (uint32_t i = 0; i < count && in.Ok(); ++i) {
    ControlTemplate* control = new (std::nothrow) ControlTemplate();
    if (!control) return TemplateNoMemory;
    if (!ReadControlRecord(in, version, *control)) {
      delete control;  // cut short: the block ends inside it
      break;
    }
    PrepareControl(*control);
    window.controls.Insert(control, -1);
  }
  return TemplateRead;
}

int32_t LoadTemplate(DialogTemplate& window, const ByteString& block) {
  int32_t result = ParseTemplate(window, block);
  if (result < 0) return result;
  int height = MulDiv(window.fontSize, DpiScale * 96 / 1000, 72);
  const int weight = (window.fontFlags & kBoldFont) ? FW_BOLD : FW_NORMAL;
  window.normalFont = MakeFont(window, height, weight, false);
  window.boldFont = MakeFont(window, height, FW_BOLD, false);
  window.linkFont = MakeFont(window, height, FW_NORMAL, true);
  return TemplateRead;
}
