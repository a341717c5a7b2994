/*
 * Reads a file into memory in one go, and writes one by filling a temporary file and renaming it
 * over the target. Both functions return false with a reason in `error`, and the system's reason
 * comes from errno, which they clear before opening a stream.
 */
#include "file_bytes.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string SystemError() { return errno ? std::strerror(errno) : "unknown error"; }

// The name starts with the target's full path, so both files lie in the same folder and the rename
// need not cross file systems.
std::string TemporaryNameBeside(const std::string& path) {
  std::random_device device;
  std::ostringstream name;
  name << path << ".partial-" << std::hex << device() << device();
  return name.str();
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error) {
  std::error_code code;
  if (fs::is_directory(fs::u8path(path), code)) {
    error = "is a directory, not a file";
    return false;
  }
  errno = 0;
  std::ifstream in(fs::u8path(path), std::ios::binary);
  if (!in) {
    error = "cannot open it: " + SystemError();
    return false;
  }
  std::ostringstream content;
  // An empty file sets the fail state of `content` only, so it is read successfully as an empty
  // string.
  content << in.rdbuf();
  if (in.bad()) {
    error = "cannot read it: " + SystemError();
    return false;
  }
  bytes = content.str();
  return true;
}

bool WriteFileReplacing(const std::string& path, const std::string& bytes, std::string& error) {
  const fs::path target = fs::u8path(path);
  const fs::path temporary = fs::u8path(TemporaryNameBeside(path));
  {
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot create " + temporary.u8string() + ": " + SystemError();
      return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk may show up only here; the check must come after
    // it.
    out.close();
    if (!out) {
      error = "cannot write " + temporary.u8string() + ": " + SystemError();
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code code;
  fs::rename(temporary, target, code);
  if (code) {
    error = "cannot put the written file in place: " + code.message();
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
  }
  return true;
}
