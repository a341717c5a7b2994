// The interface that `describe --standard-interface` writes: every message a run may ask for,
// in English, and a plain window with the step markers, the finish and Details buttons and the
// texts that the uninstaller shows at the finish.
#pragma once

#include <string>

// The "interface" object as JSON text.
const std::string& StandardInterfaceJson();
