// Reading the dialog template block into a DialogTemplate and its controls.
//
// The block comes from the uninstallation information, so every count and length in it is
// checked against the bytes that are left: nothing is read past its end, and a record that does
// not fit ends the reading, keeping the records before it. At most kMostTemplateControls
// records are read.
#pragma once

#include <stdint.h>

#include "format/window_template.h"
#include "foundation/byte_string.h"
#include "window/dialog_template.h"

// The most control records that a template is read with; records after them are ignored. No
// designed window comes near it, while every control is a window that the system creates one by
// one and whose colours are looked up among the controls on every repaint.
using format::kMostTemplateControls;

// Reads the block into the window object and makes its fonts: a TemplateResult.
int32_t LoadTemplate(DialogTemplate& window, const ByteString& block);
// LoadTemplate without the fonts.
int32_t ParseTemplate(DialogTemplate& window, const ByteString& block);
