/*
 * Holds the table of warning ids and turns warnings and their places into text for messages.
 * IsWarningId and WarningIdList both walk that table, so an id added there is known to the check
 * and to the list at once. PointerToken escapes one key for a JSON pointer, and ShortPointer cuts
 * a finished pointer down for display without undoing the escapes.
 */
#include "block/warnings.h"

namespace {

const size_t kMaxTokens = 40;  // a longer pointer shows its first 6 and its last 6 tokens
const size_t kEndTokens = 6;
const size_t kShownTokenLength = 40;  // characters of one token

std::string ShortToken(const std::string& token) {
  if (token.size() <= kShownTokenLength) return token;
  // The limit counts bytes. token[cut] is the first byte dropped; while it is a UTF-8 continuation
  // byte the cut moves back, so no character is split. With a two-byte character at bytes 39 and
  // 40, the cut goes from 40 to 39.
  size_t cut = kShownTokenLength;
  while (cut > 0 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80) --cut;  // UTF-8
  return token.substr(0, cut) + "...";
}

}  // namespace

// The ids are matched by their exact text, and describe.cpp writes "hkcr-subtree" into
// descriptions as a literal, so renaming an id here means changing it there too.
const WarningId kWarningIds[] = {
    {"run-selector", "a runSelector that keeps the pre-uninstall command from running"},
    {"missing-message", "an interface without message 0 (the caption) or 1 (the confirmation)"},
    {"no-interface", "no interface: the copy removes everything without asking"},
    {"no-window", "an interface without a window template"},
    {"relative-path", "a path that is not a full path"},
    {"directory-order", "a directory listed before a directory inside it"},
    {"hkcr-subtree", "a key directly below HKEY_CLASSES_ROOT removed with its subtree (a ProgID "
                     "or file extension that the installation owns)"},
    {"root-subtree", "a key directly below HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or HKEY_USERS "
                     "removed with its subtree"},
    {"flag-bits", "key flags with bits that the uninstaller reads as another value"},
    {"window-style", "a window that lacks WS_VISIBLE or has WS_CHILD"},
    {"window-placement", "a window placement above 8"},
    {"font-face", "a face name longer than 31 bytes"},
    {"control-count", "more than 1024 controls"},
    {"control-type", "a control of a type that gets no window"},
    {"control-style", "a control without WS_CHILD"},
    {"control-text", "a text on a static of subtype empty"},
    {"link-markup", "link markup on a control that shows it as text"},
    {"language-fallback", "language variants without one for language 1"},
    {"image-style", "an icon or bitmap static without SS_ICON or SS_BITMAP"},
    {"control-image", "an image that the control does not show or that is missing or of the "
                      "wrong kind"},
    {"image-id", "an image id listed twice"},
    {"image-kind", "an image that is neither a bitmap nor an icon"},
    {"signed-stub", "a signed stub, whose signature pack takes off"},
};
// Computed here because the header declares the array without a size, so sizeof works only where
// the elements are listed.
const size_t kWarningIdCount = sizeof kWarningIds / sizeof kWarningIds[0];

bool IsWarningId(const std::string& id) {
  for (const WarningId& known : kWarningIds) {
    if (id == known.id) return true;
  }
  return false;
}

std::string WarningIdList() {
  std::string list;
  for (const WarningId& known : kWarningIds) {
    list += (list.empty() ? "" : ", ") + std::string(known.id);
  }
  return list;
}

// Works in one pass, so the "~" of an escape just written is not escaped again: "a~/b" gives
// "a~0~1b".
std::string PointerToken(const std::string& key) {
  std::string token;
  for (const char c : key) {
    if (c == '~') {
      token += "~0";
    } else if (c == '/') {
      token += "~1";
    } else {
      token += c;
    }
  }
  return token;
}

std::string ShortPointer(const std::string& pointer) {
  std::vector<std::string> tokens;
  // At the top of each round `at` stands on a "/", so the pointer must begin with one. An empty
  // pointer gives no tokens and comes back empty.
  for (size_t at = 0; at < pointer.size();) {
    const size_t next = pointer.find('/', at + 1);
    const size_t end = next == std::string::npos ? pointer.size() : next;
    tokens.push_back(pointer.substr(at + 1, end - at - 1));
    at = end;
  }
  std::string shortened;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens.size() > kMaxTokens && i == kEndTokens) {
      shortened += "/...(" + std::to_string(tokens.size() - 2 * kEndTokens) + " more)...";
      // Lands one before the last six, since the loop's ++i still follows. With 41 tokens, 0 to 5
      // are shown, "29 more" stands for the middle, i becomes 34 and the loop goes on at 35.
      i = tokens.size() - kEndTokens - 1;
      continue;
    }
    shortened += "/" + ShortToken(tokens[i]);
  }
  return shortened;
}

std::string WarningText(const Warning& warning) {
  return (warning.place.empty() ? std::string("the top level") : warning.place) + ": " +
         warning.what;
}
