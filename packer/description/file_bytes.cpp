/*
 * Reads whole files under a size limit, and writes files by way of a temporary one that a rename
 * puts in place. Both functions return false with the reason in error. They clear errno before
 * opening a stream, because SystemError reads it afterwards and would otherwise report an older
 * failure.
 */
#include "description/file_bytes.h"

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

// The same folder keeps the later rename within one file system, and two random numbers make a
// clash with another run's leftover unlikely.
std::string TemporaryNameBeside(const std::string& path) {
  std::random_device device;
  std::ostringstream name;
  name << path << ".partial-" << std::hex << device() << device();
  return name.str();
}

}  // namespace

std::string SizeText(uint64_t bytes) {
  // Only whole mebibytes are shortened: 16777216 gives "16 MiB", 1572864 gives "1572864 bytes".
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error,
                   uint64_t maxSize) {
  std::error_code code;
  // A missing file passes both checks below, so that opening it yields the system's own reason.
  const fs::file_status status = fs::status(fs::u8path(path), code);
  if (fs::is_directory(status)) {
    error = "is a directory, not a file";
    return false;
  }
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    error = "is not a regular file (a device, a pipe or a socket): only files are read";
    return false;
  }
  errno = 0;
  std::ifstream in(fs::u8path(path), std::ios::binary);
  if (!in) {
    error = "cannot open it: " + SystemError();
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) {
    error = "cannot read it: " + SystemError();
    return false;
  }
  if (static_cast<uint64_t>(size) > maxSize) {
    error = "is " + std::to_string(size) + " bytes long, more than the " + SizeText(maxSize) +
            " that such a file may have";
    return false;
  }
  in.seekg(0, std::ios::beg);
  // Exactly the size found, so a file that grows meanwhile cannot pass the limit.
  std::string content(static_cast<size_t>(size), '\0');
  in.read(&content[0], static_cast<std::streamsize>(size));
  if (in.bad() || in.gcount() != static_cast<std::streamsize>(size)) {
    error = "cannot read it: " + SystemError();
    return false;
  }
  // Swapped only now, so a failed read leaves the caller's string alone.
  bytes.swap(content);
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
    // Closing flushes the buffer, so a full disk shows in the stream state before the rename and
    // the old file survives.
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
