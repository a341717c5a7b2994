// Random installations, silently removed: each seed lays out an installation with sentinels
// beside everything, and the state after the run must be what one silent run makes of the
// state before it, with every item that stays named in the log.
//
// VELMAR_RANDOM_COUNT (default 5) sets how many seeds run, VELMAR_RANDOM_SEED (default 1) the
// first of them, and VELMAR_RANDOM_JOBS (default 1) how many copies of this program share them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "e2e/windows_version.h"
#include "support/host_paths.h"
#include "support/random_installation.h"
#include "support/registry_state.h"
#include "support/robot.h"
#include "support/scratch_dir.h"
#include "support/uninstaller_copies.h"
#include "block/block_format.h"
#include "block/block_writer.h"
#include "block/stored_block.h"

namespace {

uint32_t Setting(const char* name, uint32_t otherwise) {
  const char* value = getenv(name);
  return value && *value ? static_cast<uint32_t>(strtoul(value, nullptr, 10)) : otherwise;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

// The uninstaller's moved file, which the log names, goes again.
void RemoveMovedCopy(const std::vector<std::string>& lines) {
  const std::string prefix = "Uninstaller moved out of the application's folder: ";
  for (const std::string& line : lines) {
    const size_t to = line.rfind(" to ");
    if (line.compare(0, prefix.size(), prefix) != 0 || to == std::string::npos) continue;
    const std::string moved = line.substr(to + 4);
    ForgetPendingDeletions(moved);
    DeleteFileA(moved.c_str());
  }
}

// Runs the seeds in copies of this program, each with its share; true when all passed.
bool RunInJobs(uint32_t first, uint32_t count, uint32_t jobs) {
  char own[MAX_PATH] = {0};
  GetModuleFileNameA(nullptr, own, MAX_PATH);
  std::vector<Program*> programs;
  uint32_t next = first;
  for (uint32_t job = 0; job < jobs; ++job) {
    const uint32_t share = count / jobs + (job < count % jobs ? 1 : 0);
    SetEnvironmentVariableA("VELMAR_RANDOM_SEED", std::to_string(next).c_str());
    SetEnvironmentVariableA("VELMAR_RANDOM_COUNT", std::to_string(share).c_str());
    SetEnvironmentVariableA("VELMAR_RANDOM_JOBS", "1");
    programs.push_back(new Program);
    programs.back()->Start(Quoted(own) + " --gtest_filter=RandomInstallations.*");
    next += share;
  }
  bool passed = true;
  for (Program* program : programs) {
    DWORD exitCode = 99;
    passed = program->Wait(INFINITE, exitCode) && exitCode == 0 && passed;
    delete program;
  }
  return passed;
}

TEST(RandomInstallations, SilentRunLeavesWhatTheModelSays) {
  const uint32_t count = Setting("VELMAR_RANDOM_COUNT", 5);
  const uint32_t first = Setting("VELMAR_RANDOM_SEED", 1);
  const uint32_t jobs = Setting("VELMAR_RANDOM_JOBS", 1);
  if (jobs > 1) {
    const DWORD start = GetTickCount();
    EXPECT_TRUE(RunInJobs(first, count, jobs)) << "a job failed: its output names the seeds";
    printf("random installations: %u seeds from %u in %u jobs in %lu s\n", count, first, jobs,
           static_cast<unsigned long>((GetTickCount() - start) / 1000));
    return;
  }
  const std::string stub = ReadWholeFile(UninstallerPath());
  const DWORD start = GetTickCount();
  int failed = 0;
  for (uint32_t seed = first; seed - first < count && failed < 5; ++seed) {
    const std::string tag =
        "VelmarRandom" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(seed);
    ScratchDir dir("random-" + std::to_string(seed));
    RandomInstallation random(seed, dir.Path(""), tag, RandomSizes());
    ASSERT_TRUE(random.LayOut()) << "seed " << seed;
    const Snapshot before = random.Take();
    const Snapshot expected = random.AfterSilentRun(before);
    const std::string copy = random.CopyPath(VersionedName("uninstall.exe"));
    ASSERT_TRUE(WriteWholeFile(copy, BuildUninstallerCopy(stub, random.installation())));
    const std::string log = random.LogPath("run.log");
    DWORD exitCode = 99;
    const bool ended = RunToEnd(Quoted(copy) + " /SILENT /LOG=" + Quoted(log) +
                                    (seed % 3 ? " /NOREMOVE" : ""),
                                exitCode, 30000);
    // Held files read as empty in both snapshots: the programs hold them until this one.
    const Snapshot after = random.Take();
    random.Release();
    std::vector<std::string> lines = ReadLines(log);
    RemoveMovedCopy(lines);
    if (!lines.empty()) lines.erase(lines.begin());
    std::vector<std::string> problems = RandomInstallation::Differences(expected, after);
    const std::vector<std::string> logProblems = random.CheckLog(lines, after, SeesNtFamily());
    problems.insert(problems.end(), logProblems.begin(), logProblems.end());
    if (!ended) problems.push_back("the run did not end in time");
    if (exitCode != 1) problems.push_back("exit code " + std::to_string(exitCode));
    // Runs of other suites take temporary names in the same folder meanwhile: the move still
    // finds a name of its own.
    if (PathExists(copy)) {
      problems.push_back("the uninstaller did not move out of the application's folder");
      ForgetPendingDeletions(copy);
    }
    if (!problems.empty()) {
      ++failed;
      ADD_FAILURE() << "seed " << seed << " (" << random.Describe() << "):\n"
                    << Lines(problems) << "log:\n" << Lines(lines);
    }
  }
  printf("random installations: %u seeds from %u in %lu s\n", count, first,
         static_cast<unsigned long>((GetTickCount() - start) / 1000));
}

}  // namespace
