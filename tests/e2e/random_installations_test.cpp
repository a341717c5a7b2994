// Random installations, removed: each seed lays out an installation with sentinels beside
// everything, and the state after the run must be what the model of the run makes of the state
// before it, with every item that stays named in the log. Each installation is removed
// silently; every fourth seed's installation is laid out once more and removed by a run that
// shows its window, where a robot answers each question with an answer drawn from the seed's
// stream: the model takes the questions and answers that run had.
//
// VELMAR_RANDOM_COUNT (default 5) sets how many seeds run, VELMAR_RANDOM_SEED (default 1) the
// first of them, VELMAR_RANDOM_JOBS (default 1) how many copies of this program share them,
// and VELMAR_RANDOM_INTERACTIVE (default 4) that every so many seeds also run with the window
// (0: none).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "e2e/windows_version.h"
#include "support/answering_robot.h"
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

// Lays out the seed's installation, removes it by one run (silent, or answered by the robot)
// and returns what differs from the model, with what a failure report needs in report.
std::vector<std::string> RemoveOnce(uint32_t seed, bool asks, const std::string& stub,
                                    std::string& report) {
  const std::string name = std::to_string(seed) + (asks ? "-asked" : "");
  const std::string tag = "VelmarRandom" + std::to_string(GetCurrentProcessId()) + "-" + name;
  ScratchDir dir("random-" + name);
  RandomInstallation random(seed, dir.Path(""), tag, RandomSizes());
  const std::string copy = random.CopyPath(VersionedName("uninstall.exe"));
  random.SetCopy(copy);
  if (!random.LayOut()) return {"the installation could not be laid out"};
  if (asks) random.AskQuestions();
  const Snapshot before = random.Take();
  if (!WriteWholeFile(copy, BuildUninstallerCopy(stub, random.installation()))) {
    return {"the uninstaller copy could not be written"};
  }
  const std::string log = random.LogPath("run.log");
  const std::string commandLine = Quoted(random.StartPath()) + (asks ? "" : " /SILENT") +
                                  " /LOG=" + Quoted(log) + (seed % 3 ? " /NOREMOVE" : "");
  DWORD exitCode = 99;
  bool ended = false;
  std::vector<AskedQuestion> asked;
  std::vector<std::string> problems;
  if (asks) {
    Program program;
    ended = program.Start(commandLine) &&
            AnswerQuestions(program, [&](uint32_t n) { return random.Draw(n); }, asked, problems,
                            exitCode, 60000);
  } else {
    ended = RunToEnd(commandLine, exitCode, 30000);
  }
  const Snapshot expected =
      asks ? random.AfterInteractiveRun(before, asked, problems) : random.AfterSilentRun(before);
  // A run that asks and is not confirmed ends before its passes: it changes nothing.
  const bool confirmed = !asks || !random.installation().hasInterface ||
                         (!asked.empty() && asked[0].question == Question::Confirmation &&
                          asked[0].answer == Answer::Yes);
  // Held files read as empty in both snapshots: the programs hold them until this one.
  const Snapshot after = random.Take();
  random.Release();
  std::vector<std::string> lines = ReadLines(log);
  RemoveMovedCopy(lines);
  if (!lines.empty()) lines.erase(lines.begin());
  const std::vector<std::string> differences = RandomInstallation::Differences(expected, after);
  problems.insert(problems.end(), differences.begin(), differences.end());
  if (confirmed) {
    const std::vector<std::string> logProblems = random.CheckLog(lines, after, SeesNtFamily());
    problems.insert(problems.end(), logProblems.begin(), logProblems.end());
  } else if (lines.empty() || lines.back() != "End: exit code 0") {
    problems.push_back("an unconfirmed run does not end with \"End: exit code 0\"");
  }
  if (!ended) problems.push_back("the run did not end in time");
  if (exitCode != (confirmed ? 1u : 0u)) problems.push_back("exit code " + std::to_string(exitCode));
  // Runs of other suites take temporary names in the same folder meanwhile: the move still
  // finds a name of its own.
  if (confirmed && PathExists(copy)) {
    problems.push_back("the uninstaller did not move out of the application's folder");
    ForgetPendingDeletions(copy);
  }
  report = random.Describe() + (asks ? ", with the window" : ", silent") + "):\n" +
           Lines(problems);
  if (asks) {
    report += "questions:\n";
    for (const AskedQuestion& question : asked) report += "  " + DescribeQuestion(question) + "\n";
  }
  report += "log:\n" + Lines(lines);
  return problems;
}

TEST(RandomInstallations, EachRunLeavesWhatTheModelSays) {
  const uint32_t count = Setting("VELMAR_RANDOM_COUNT", 5);
  const uint32_t first = Setting("VELMAR_RANDOM_SEED", 1);
  const uint32_t jobs = Setting("VELMAR_RANDOM_JOBS", 1);
  const uint32_t interactiveEvery = Setting("VELMAR_RANDOM_INTERACTIVE", 4);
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
    // Every seed's installation goes by a silent run; now and then it is laid out once more
    // and goes by a run that asks.
    for (const bool asks : {false, true}) {
      if (asks && (interactiveEvery == 0 || seed % interactiveEvery != 0)) continue;
      std::string report;
      if (!RemoveOnce(seed, asks, stub, report).empty()) {
        ++failed;
        ADD_FAILURE() << "seed " << seed << " (" << report;
      }
    }
  }
  printf("random installations: %u seeds from %u in %lu s\n", count, first,
         static_cast<unsigned long>((GetTickCount() - start) / 1000));
}

}  // namespace
