#include "report/warning_options.h"

bool AddNoWarnIds(const std::string& list, std::set<std::string>& off, std::string& error) {
  const std::string ids = list + ",";
  for (size_t at = 0, comma; (comma = ids.find(',', at)) != std::string::npos; at = comma + 1) {
    const std::string id = ids.substr(at, comma - at);
    if (!IsWarningId(id)) {
      error = "--no-warn: \"" + id + "\" is not the id of a warning (the ids: " +
              WarningIdList() + ")";
      return false;
    }
    off.insert(id);
  }
  return true;
}

Warnings WarningsLeft(const Warnings& warnings, const std::set<std::string>& off) {
  Warnings left;
  for (const Warning& warning : warnings) {
    if (!off.count(warning.id)) left.push_back(warning);
  }
  return left;
}
