/*
 * Gives tests a private folder on disk, with the file helpers that go with it. A ScratchDir clears
 * and creates its folder when it is made, joins names to root_ for its other methods, and deletes
 * the whole tree when it goes. Those methods rest on the free functions here, which also work on
 * paths outside any scratch folder.
 */
#include "scratch_dir.h"

#include <windows.h>

namespace {

// Goes down the path one folder at a time, since CreateDirectoryA makes only the last part.
// Starting at 3 steps over the drive's "C:\": for "C:\T\a" it makes "C:\T" at i = 4 and "C:\T\a"
// at the end. Where a folder exists already the call just fails, and the loop goes on.
void MakeDirs(const std::string& path) {
  for (size_t i = 3; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\') CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
  }
}

}  // namespace

void RemoveTree(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // Windows refuses to delete a read-only file, so the attributes are cleared first; the folder
  // test below uses the value read before that.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileA(path.c_str());
    return;
  }
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      // Following "." or ".." would recurse into this same folder or climb into its parent.
      if (name != "." && name != "..") RemoveTree(path + "\\" + name);
    } while (FindNextFileA(search, &found));
    // An open search keeps the folder in use, so it ends before the folder is removed.
    FindClose(search);
  }
  RemoveDirectoryA(path.c_str());
}

std::string ReadWholeFile(const std::string& path) {
  // Sharing for writing lets a log be read while its writer still has it open, if the writer
  // shares reading.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string bytes(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  if (!bytes.empty()) ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  // Cuts the buffer to the bytes that arrived, so a failed read gives an empty string, not a run
  // of zeros.
  bytes.resize(read);
  return bytes;
}

std::map<std::string, std::string> FilesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return files;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      files[found.cFileName] = ReadWholeFile(folder + found.cFileName);
    }
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return files;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines) {
    if (l == line) return true;
  }
  return false;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::vector<std::string> ReadLines(const std::string& path) {
  const std::string text = ReadWholeFile(path);
  std::vector<std::string> lines;
  // Each search starts just past the last CR LF: "a\r\n\r\nb" gives "a" and an empty line, and "b"
  // is dropped.
  for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

bool PathExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

ScratchDir::ScratchDir(const std::string& name) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // The process id keeps test programs that run at the same time out of each other's folders.
  root_ = std::string(temp) + "velmar-tests\\" + name + "-" +
          std::to_string(GetCurrentProcessId());
  // Both calls take the path without its final backslash, which is added only afterwards; the
  // destructor cuts it off again.
  RemoveTree(root_);
  MakeDirs(root_);
  root_ += "\\";
}

ScratchDir::~ScratchDir() { RemoveTree(root_.substr(0, root_.size() - 1)); }

std::string ScratchDir::Path(const std::string& relative) const { return root_ + relative; }

std::string ScratchDir::Write(const std::string& relative, const std::string& bytes) const {
  const std::string path = Path(relative);
  const size_t slash = path.rfind('\\');
  // root_ ends with a backslash, so one is found even for a bare file name.
  MakeDirs(path.substr(0, slash));
  WriteWholeFile(path, bytes);
  return path;
}

std::string ScratchDir::Read(const std::string& relative) const {
  return ReadWholeFile(Path(relative));
}

void ScratchDir::MakeDir(const std::string& relative) const { MakeDirs(Path(relative)); }
