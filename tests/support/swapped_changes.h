// The change operations swapped for a test's own while the object lives. The test replaces
// entries of the system's table by name (changes.system.openKey = RefuseEveryOpen): what the
// passes of a run call, and what a preview reads of the system, is then the test's. Given a
// table (&PreviewChanges), the passes call that one meanwhile. The system's table and the table
// that the passes called are put back as they were at the end, however the test ends.
#pragma once

#include "engine/changes.h"

class SwappedChanges {
public:
  explicit SwappedChanges(const ChangeOperations* run = RunChanges)
      : saved_(SystemChanges), savedRun_(RunChanges) {
    RunChanges = run;
  }
  ~SwappedChanges() {
    SystemChanges = saved_;
    RunChanges = savedRun_;
  }
  SwappedChanges(const SwappedChanges&) = delete;
  SwappedChanges& operator=(const SwappedChanges&) = delete;

  ChangeOperations& system = SystemChanges;

  // The system's entries as they were, for a stand-in that hands on to them.
  const ChangeOperations& Saved() const { return saved_; }

private:
  const ChangeOperations saved_;
  const ChangeOperations* savedRun_;
};
