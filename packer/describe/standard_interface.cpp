#include "describe/standard_interface.h"

const std::string& StandardInterfaceJson() {
  // Control ids the uninstaller acts on: 57 gets the application's name for its %s, 61 to 65
  // appear one by one as the passes end, 71 and 72 at the finish (72 when something stayed),
  // and the run enables 54 (Details) and 55 (finish). The font is one that every system from
  // Windows 95 on has.
  static const std::string json = R"({
    "languageId": 1033,
    "messages": [
      {"id": 0, "text": "%s Uninstall"},
      {"id": 1, "text": "Do you want to remove %s and all of its components?"},
      {"id": 2, "text": "You do not have the rights to remove this application."},
      {"id": 3, "text": "Put back the files that the installation replaced?"},
      {"id": 4, "text": "The shared file %s is no longer used by any program. Remove it?"},
      {"id": 5, "text": "Files that could not be removed:"},
      {"id": 6, "text": "Folders that could not be removed:"},
      {"id": 7, "text": "Registry keys that could not be removed:"},
      {"id": 8, "text": "Some files are in use. Restart Windows now to finish?"},
      {"id": 9, "text": "Yes to &all"},
      {"id": 10, "text": "No to a&ll"},
      {"id": 11, "text": "&Yes"},
      {"id": 12, "text": "&No"}
    ],
    "window": {
      "style": "WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX",
      "placement": "centre", "width": 440, "height": 300,
      "font": {"face": "MS Sans Serif", "size": 8},
      "controls": [
        {"type": "static", "id": 57, "x": 16, "y": 16, "width": 408, "height": 32,
         "text": "Removing %s from this computer.", "bold": true},
        {"type": "static", "id": 61, "x": 32, "y": 56, "width": 392, "height": 18,
         "text": "- Registry entries checked"},
        {"type": "static", "id": 62, "x": 32, "y": 78, "width": 392, "height": 18,
         "text": "- Shared files released"},
        {"type": "static", "id": 63, "x": 32, "y": 100, "width": 392, "height": 18,
         "text": "- Replaced files handled"},
        {"type": "static", "id": 64, "x": 32, "y": 122, "width": 392, "height": 18,
         "text": "- Program files removed"},
        {"type": "static", "id": 65, "x": 32, "y": 144, "width": 392, "height": 18,
         "text": "- Folders and registry entries removed"},
        {"type": "static", "id": 71, "x": 16, "y": 176, "width": 408, "height": 18,
         "text": "The uninstallation is complete.", "bold": true},
        {"type": "static", "id": 72, "x": 16, "y": 198, "width": 408, "height": 18,
         "text": "Some items could not be removed: see Details."},
        {"type": "button", "id": 54, "x": 246, "y": 240, "width": 86, "height": 24,
         "style": "WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED", "text": "&Details..."},
        {"type": "button", "id": 55, "x": 338, "y": 240, "width": 86, "height": 24,
         "style": "WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED", "text": "&Finish"}
      ]
    }
  })";
  return json;
}
