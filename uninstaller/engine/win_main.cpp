#include <windows.h>

#include "engine/driver.h"
#include "foundation/file_utils.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  RestrictLibrarySearch();
  return RunUninstallation(instance);
}
