/*
 * Fills one control record from separate arguments, spreading the box over the record's four
 * position and size fields and leaving fields it does not set alone.
 */
#include "template_controls.h"

TemplateControl ControlRecord(int32_t type, uint32_t id, const std::string& text, uint32_t style,
                              const ControlBox& box, uint32_t textColour,
                              uint32_t backgroundColour) {
  TemplateControl control;
  control.type = type;
  control.id = id;
  control.text = text;
  control.style = style;
  control.x = box.x;
  control.y = box.y;
  control.width = box.width;
  control.height = box.height;
  control.textColour = textColour;
  control.backgroundColour = backgroundColour;
  return control;
}
