#include "run_texts.h"

ByteString Caption(ByteString::kConstant);
ByteString NameLine(ByteString::kConstant);
const char kCorruptInformation[] = "Uninstallation information corrupt. Aborting.";

int ShowMessage(HWND owner, const char* text, UINT style) {
  return MessageBoxA(owner, text, Caption.CStr(), style);
}
