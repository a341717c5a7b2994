// One of the uninstaller's seams outside the change operations (a function pointer in front of a
// system call that Wine cannot make fail, the real call by default; or a setting such as a
// wait's limit) swapped for a test's own while the object lives; what it held before is put back
// at the end, however the test ends:
//   const SwappedSeam windows(WindowsDirectorySource, ScratchWindows);
// The change operations themselves are swapped with SwappedChanges (swapped_changes.h).
#pragma once

template <typename Value>
class SwappedSeam {
public:
  SwappedSeam(Value& seam, Value replacement) : seam_(seam), saved_(seam) {
    seam = replacement;
  }
  ~SwappedSeam() { seam_ = saved_; }
  SwappedSeam(const SwappedSeam&) = delete;
  SwappedSeam& operator=(const SwappedSeam&) = delete;

  // What the seam held before, for a stand-in that hands on to it.
  Value Saved() const { return saved_; }

private:
  Value& seam_;
  Value saved_;
};
