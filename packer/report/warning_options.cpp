#include "report/warning_options.h"

bool TakeNoWarnOptions(std::vector<std::string>& args, std::set<std::string>& off, bool& listed,
                       std::string& error) {
  const std::string option = "--no-warn=";
  for (size_t i = 0; i < args.size();) {
    if (args[i].rfind(option, 0) != 0) {
      ++i;
      continue;
    }
    const std::string list = args[i].substr(option.size()) + ",";
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
    for (size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1) {
      const std::string id = list.substr(at, comma - at);
      if (id == "list") {
        listed = true;
      } else if (IsWarningId(id)) {
        off.insert(id);
      } else {
        error = "--no-warn: \"" + id + "\" is not the id of a warning (the ids: " +
                WarningIdList() + ")";
        return false;
      }
    }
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
