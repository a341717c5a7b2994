#include "run_texts.h"

ByteString Caption(ByteString::kConstant);
ByteString NameLine(ByteString::kConstant);
const char kCorruptInformation[] = "Uninstallation information corrupt. Aborting.";
