// Control records for the template blocks that tests build.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <string>

#include "window/template_block.h"

// Where a control stands in its window, in the template's units.
struct ControlBox {
  int32_t x, y, width, height;
};

// A control of the type, id, text and style in the box, in the text and background colours
// (COLORREFs or the template's colour sentinels), with no image (the record's own default).
inline TemplateControl ControlRecord(int32_t type, uint32_t id, const std::string& text,
                                     uint32_t style, const ControlBox& box, uint32_t textColour,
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

// A visible popup window with a caption and a system menu, centred (placement 4), in Tahoma,
// of the size in the template's units; no controls yet.
inline WindowTemplate CaptionedWindow(const std::string& caption, int32_t width, int32_t height) {
  WindowTemplate window;
  window.style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_POPUP;
  window.placement = 4;
  window.width = width;
  window.height = height;
  window.faceName = "Tahoma";
  window.caption = caption;
  return window;
}
