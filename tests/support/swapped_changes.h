// The change operations that the passes call, swapped for a test's own while the object lives:
// a copy of a table (the system's unless another is given) whose entries the test replaces by
// name. The table that the passes called before is put back at the end, however the test ends.
#pragma once

#include "engine/changes.h"

class SwappedChanges {
public:
  explicit SwappedChanges(const ChangeOperations& from = SystemChanges)
      : table(from), saved_(RunChanges) {
    RunChanges = &table;
  }
  ~SwappedChanges() { RunChanges = saved_; }
  SwappedChanges(const SwappedChanges&) = delete;
  SwappedChanges& operator=(const SwappedChanges&) = delete;

  ChangeOperations table;

private:
  const ChangeOperations* saved_;
};
