// The message ids that the uninstaller asks its language block for, and what each text is for.
#pragma once

#include <cstdint>

struct MessageUse {
  int32_t id;
  const char* role;     // what the text is for
  bool takesName;       // its first "%s" is replaced by the application name or a path
};

const int kMessageUseCount = 13;
extern const MessageUse kMessageUses[kMessageUseCount];

// The use of that id, or null when the uninstaller never asks for it.
const MessageUse* FindMessageUse(int32_t id);
