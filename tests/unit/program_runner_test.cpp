/*
 * Starts real programs and scripts through RunAndWait and checks how their exit codes become an
 * answer: 1 allows, 0 vetoes and -1 means that nothing could be started. Programs and scripts use
 * opposite exit codes for "allow", so the tests also fix how IsScriptCommand tells them apart.
 */
#include "engine/program_runner.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_paths.h"
#include "support/robot.h"
#include "support/scratch_dir.h"

namespace {

int RunCommand(const std::string& commandLine) {
  // RunAndWait takes a writable, NUL-terminated buffer, which c_str() does not give; hence the
  // copy and the added NUL.
  std::vector<char> writable(commandLine.begin(), commandLine.end());
  writable.push_back('\0');
  return RunAndWait(writable.data());
}

std::string Probe(int exitCode, int sleepMs = 0) {
  return "\"" + ProbePath() + "\" " + std::to_string(exitCode) + " " + std::to_string(sleepMs);
}

TEST(ProgramRunner, ClassifiesScriptsByUpperCaseExtension) {
  struct Case {
    const char* commandLine;
    bool script;
  };
  // The first extension in the line decides, not the last: RUN.EXE LIST.BAT is a program, RUN.BAT
  // X.CMD Y.EXE a script. Lower case is not recognised.
  const Case cases[] = {
      {"C:\\TOOLS\\CHECK.BAT", true},
      {"C:\\TOOLS\\CHECK.CMD", true},
      {"C:\\TOOLS\\RUN.CMD ARG.EXE", true},
      {"C:\\TOOLS\\RUN.EXE LIST.BAT", false},
      {"C:\\TOOLS\\RUN.BAT X.CMD Y.EXE", true},
      {"C:\\TOOLS\\RUN.EXE", false},
      {"c:\\tools\\check.bat", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    EXPECT_EQ(IsScriptCommand(c.commandLine), c.script);
  }
}

TEST(ProgramRunner, ProgramsAllowWithANonZeroExitCode) {
  EXPECT_EQ(RunCommand(Probe(1)), 1);
  EXPECT_EQ(RunCommand(Probe(0)), 0);
  // A negative code is non-zero too, and the answer is 1, not the code itself.
  EXPECT_EQ(RunCommand(Probe(-7)), 1);
}

TEST(ProgramRunner, ScriptsAllowWithExitCodeZero) {
  ScratchDir dir("runner_scripts");
  const std::string allow = dir.Write("CHECK0.BAT", "@exit /b 0\r\n");
  const std::string veto = dir.Write("CHECK1.BAT", "@exit /b 1\r\n");
  const std::string cmd = dir.Write("CHECK0.CMD", "@exit /b 0\r\n");
  EXPECT_EQ(RunCommand(allow), 1);
  EXPECT_EQ(RunCommand(veto), 0);
  EXPECT_EQ(RunCommand(cmd), 1);
  // In lower case the same script counts as a program: exit code 0 vetoes.
  const std::string lower = dir.Write("lower0.bat", "@exit /b 0\r\n");
  EXPECT_EQ(RunCommand(lower), 0);
}

TEST(ProgramRunner, MissingProgramCannotStart) {
  EXPECT_EQ(RunCommand("C:\\no\\such\\program.exe"), -1);
}

bool gTimerFired = false;
void CALLBACK PostQuitFromTimer(HWND, UINT, UINT_PTR id, DWORD) {
  // A timer repeats until it is killed, so without this line it could post further quit messages
  // into later tests.
  KillTimer(nullptr, id);
  gTimerFired = true;
  PostQuitMessage(0);
}

TEST(ProgramRunner, QuitMessageEndsTheWaitEarly) {
  // The timer's message is dispatched from inside the wait; the quit message it posts ends the
  // wait long before the program's ten seconds are up.
  SetTimer(nullptr, 0, 100, PostQuitFromTimer);
  const DWORD started = GetTickCount();
  EXPECT_EQ(RunCommand(Probe(1, 10000)), 0);
  EXPECT_TRUE(gTimerFired);
  // The unsigned difference stays right even if the tick count wraps during the wait.
  EXPECT_LT(GetTickCount() - started, 8000u);
  MSG message;
  EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));  // used up
  // The wait ended before the probe's ten seconds were up, so the probe may still be running and
  // is ended here.
  EndProcessesStartedBy(GetCurrentProcessId());
}

}  // namespace
