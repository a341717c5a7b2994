#include "description/standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "description/file_bytes.h"

namespace {

// Windows opens the standard streams as text, which would turn LF into CR LF in a copy.
void MakeBinary(FILE* stream) {
#ifdef _WIN32
  _setmode(_fileno(stream), _O_BINARY);
#else
  (void)stream;
#endif
}

}  // namespace

std::string InputName(const std::string& path) {
  return IsStandardStreamName(path) ? "<stdin>" : path;
}

std::string OutputName(const std::string& path) {
  return IsStandardStreamName(path) ? "<stdout>" : path;
}

bool ReadInputBytes(const std::string& path, std::string& bytes, std::string& error,
                    uint64_t maxSize) {
  if (!IsStandardStreamName(path)) return ReadFileBytes(path, bytes, error, maxSize);
  MakeBinary(stdin);
  std::string content;
  char buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
    content.append(buffer, got);
    if (content.size() > maxSize) {
      error = "holds more than the " + SizeText(maxSize) + " that such a file may have";
      return false;
    }
  }
  if (std::ferror(stdin)) {
    error = std::string("cannot read it: ") + std::strerror(errno);
    return false;
  }
  bytes.swap(content);
  return true;
}

bool WriteOutputBytes(const std::string& path, const std::string& bytes, std::string& error) {
  if (!IsStandardStreamName(path)) return WriteFileReplacing(path, bytes, error);
  std::cout.flush();
  MakeBinary(stdout);
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
      std::fflush(stdout) != 0) {
    error = std::string("cannot write it: ") + std::strerror(errno);
    return false;
  }
  return true;
}
