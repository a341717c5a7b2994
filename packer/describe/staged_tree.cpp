#include "describe/staged_tree.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "describe/ascii_case.h"
#include "description/code_page.h"
#include "description/wide_text.h"

namespace fs = std::filesystem;

namespace {

// The names of devices, which Windows opens in place of a file of that name, with any
// extension and in any letter case ("nul.txt", "Com1").
bool IsDeviceName(const std::string& name) {
  std::string base = AsciiLowercase(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  if (base == "con" || base == "prn" || base == "aux" || base == "nul") return true;
  return base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

std::string NameProblem(const std::string& name) {
  if (FindInvalidUtf8(name) != std::string::npos) return "its name is not UTF-8";
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) return "its name holds a control character";
    if (std::string("<>:\"/\\|?*").find(c) != std::string::npos) {
      return std::string("its name holds '") + c + "', which Windows file names cannot hold";
    }
  }
  if (name.back() == '.' || name.back() == ' ') {
    return std::string("its name ends with ") + (name.back() == '.' ? "a dot" : "a space") +
           ", which Windows takes off: the installed file would have another name";
  }
  if (IsDeviceName(name)) {
    return "its name is that of a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with "
           "any extension): Windows opens the device in place of such a file";
  }
  return "";
}

// The UTF-8 text of a name as the file system hands it out (wide text on Windows); false for
// one that holds half of a UTF-16 surrogate pair, which no text can carry.
bool NameText(const fs::path& name, std::string& text) {
#ifdef _WIN32
  size_t badAt = 0;
  return WideToUtf8(name.native(), text, badAt);
#else
  text = name.native();
  return true;
#endif
}

bool Walk(const fs::path& host, const std::string& path, StagedTree& out, std::string& error,
          int depth) {
  if (depth > 256) {
    error = host.u8string() + ": folders nest deeper than 256 levels";
    return false;
  }
  std::error_code code;
  std::vector<std::pair<std::string, fs::path>> entries;
  for (fs::directory_iterator it(host, code), end; !code && it != end; it.increment(code)) {
    std::string name;
    if (!NameText(it->path().filename(), name)) {
      error = host.u8string() + ": a name in it holds half of a UTF-16 surrogate pair, which "
                                "the uninstaller's texts cannot carry";
      return false;
    }
    entries.emplace_back(name, it->path());
  }
  if (code) {
    error = host.u8string() + ": cannot be read: " + code.message();
    return false;
  }
  std::sort(entries.begin(), entries.end());
  std::set<std::string> seen;
  std::vector<std::pair<std::string, fs::path>> folders;
  for (const auto& [name, entryPath] : entries) {
    const std::string problem = NameProblem(name);
    if (!problem.empty()) {
      error = entryPath.u8string() + ": " + problem;
      return false;
    }
    if (!seen.insert(AsciiLowercase(name)).second) {
      error = entryPath.u8string() +
              ": another name in its folder differs from it only in letter case, and Windows "
              "takes both for one";
      return false;
    }
    const fs::file_status status = fs::symlink_status(entryPath, code);
    if (fs::is_symlink(status)) {
      error = entryPath.u8string() +
              ": is a symbolic link; stage the installation with the files themselves";
      return false;
    }
    if (fs::is_directory(status)) {
      folders.emplace_back(name, entryPath);
    } else if (fs::is_regular_file(status)) {
      out.files.push_back({path + "\\" + name, entryPath.u8string()});
    } else {
      error = entryPath.u8string() + ": is neither a file nor a folder";
      return false;
    }
  }
  for (const auto& [name, entryPath] : folders) {
    if (!Walk(entryPath, path + "\\" + name, out, error, depth + 1)) return false;
  }
  out.directories.push_back({path, host.u8string()});
  return true;
}

}  // namespace

bool WalkStagedTree(const std::string& hostFolder, const std::string& installPath, StagedTree& out,
                    std::string& error) {
  const fs::path host = fs::u8path(hostFolder);
  std::error_code code;
  // This test follows links, so hostFolder itself may be a link to a folder; only entries inside
  // it are refused as links.
  if (!fs::is_directory(host, code)) {
    error = hostFolder + ": is not a folder";
    return false;
  }
  std::string path = installPath;
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  StagedTree tree;
  if (!Walk(host, path, tree, error, 0)) return false;
  out.files.insert(out.files.end(), tree.files.begin(), tree.files.end());
  out.directories.insert(out.directories.end(), tree.directories.begin(), tree.directories.end());
  return true;
}
