/*
 * Gives the paths of the built programs, fixed when the tests are compiled, in the form a Windows
 * program under Wine can open.
 */
#include "host_paths.h"

#include <cstdlib>

std::string HostPath(const std::string& unixPath) {
  // Only an absolute Linux path is converted; an empty one, or one such as C:\a.exe, comes back
  // unchanged.
  if (unixPath.empty() || unixPath[0] != '/') return unixPath;
  std::string path = "Z:" + unixPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string UninstallerPath() {
  const char* stub = std::getenv("VELMAR_STUB");
  // A variable that is set but empty counts as unset.
  return HostPath(stub && *stub ? stub : VELMAR_UNINSTALLER_PATH);
}
std::string PackerPath() { return HostPath(VELMAR_PACKER_PATH); }
std::string ProbePath() { return HostPath(VELMAR_PROBE_PATH); }
std::string FileHolderPath() { return HostPath(VELMAR_FILE_HOLDER_PATH); }
std::string ComLibraryPath() { return HostPath(VELMAR_COM_LIBRARY_PATH); }
std::string ComDependentPath() { return HostPath(VELMAR_COM_DEPENDENT_PATH); }
std::string ComHelperPath() { return HostPath(VELMAR_COM_HELPER_PATH); }
std::string ComServerPath() { return HostPath(VELMAR_COM_SERVER_PATH); }
std::string ComTypesPath() { return HostPath(VELMAR_COM_TYPES_PATH); }
std::string PlantedLibraryPath() { return HostPath(VELMAR_PLANTED_LIBRARY_PATH); }
