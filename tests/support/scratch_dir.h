// A scratch folder in the test prefix's temporary directory, emptied before and removed after
// the test that owns it.
#pragma once

#include <map>
#include <string>
#include <vector>

class ScratchDir {
public:
  explicit ScratchDir(const std::string& name);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Full path of a name inside the folder; Path("") is the folder with a final backslash.
  std::string Path(const std::string& relative) const;
  // Writes bytes to a file inside the folder (creating folders on the way); returns its path.
  std::string Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;
  void MakeDir(const std::string& relative) const;

private:
  std::string root_;  // with a final backslash
};

// Removes a file or a folder with everything in it; missing paths are fine.
void RemoveTree(const std::string& path);
// Reads a whole file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// The lines of a file, as the run log writes them: each ends with CR LF, and text after the
// last CR LF is no line. Empty when the file cannot be read.
std::vector<std::string> ReadLines(const std::string& path);
// The names and contents of the files in a folder (given with a final backslash), not of the
// folders in it.
std::map<std::string, std::string> FilesIn(const std::string& folder);
// Whether one of the lines is the line, and the lines joined, each followed by "\n".
bool HasLine(const std::vector<std::string>& lines, const std::string& line);
std::string Joined(const std::vector<std::string>& lines);
bool WriteWholeFile(const std::string& path, const std::string& bytes);
bool PathExists(const std::string& path);
