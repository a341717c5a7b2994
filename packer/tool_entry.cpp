#include "tool_entry.h"

#include <exception>
#include <iostream>

#include "block/byte_text.h"
#include "description/code_page.h"
#include "description/wide_text.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

const int kFailed = 1;
const int kUsage = 2;

}  // namespace

bool CommandLineArguments(int argc, char** argv, std::vector<std::string>& args,
                          std::string& error) {
  args.clear();
#ifdef _WIN32
  (void)argc;
  (void)argv;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) {
    error = "the command line cannot be read";
    return false;
  }
  for (int i = 1; i < count; ++i) {
    std::string utf8;
    size_t badAt = 0;
    if (!WideToUtf8(wide[i], utf8, badAt)) {
      error = "argument " + std::to_string(i) + " holds at character " +
              std::to_string(badAt + 1) + " half of a UTF-16 surrogate pair, which is no text";
      LocalFree(wide);
      return false;
    }
    args.push_back(utf8);
  }
  LocalFree(wide);
#else
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const size_t bad = FindInvalidUtf8(argument);
    if (bad != std::string::npos) {
      error = "argument " + std::to_string(i) + ", " + QuoteBytes(argument) +
              ", is not UTF-8 text (byte " + std::to_string(bad + 1) + ")";
      return false;
    }
    args.push_back(argument);
  }
#endif
  return true;
}

int RunTool(int argc, char** argv, int (*run)(const std::vector<std::string>& args)) {
  try {
    std::vector<std::string> args;
    std::string error;
    if (!CommandLineArguments(argc, argv, args, error)) {
      std::cerr << "velmar-pack: " << error << "\n";
      return kUsage;
    }
    return run(args);
  } catch (const std::bad_alloc&) {
    std::cerr << "velmar-pack: out of memory; nothing is written\n";
  } catch (const std::exception& exception) {
    std::cerr << "velmar-pack: the run stopped on an unexpected error: " << exception.what()
              << "\n";
  } catch (...) {
    std::cerr << "velmar-pack: the run stopped on an unexpected error\n";
  }
  return kFailed;
}
