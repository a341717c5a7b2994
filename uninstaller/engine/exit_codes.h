// The uninstaller's exit codes.
#pragma once

// Every early end, and a run that went through all its passes (a silent run's, and the quit
// message's value that ends an interactive run's final loop).
enum ExitCode {
  kEndedEarly = 0,
  kPassesDone = 1,
};
