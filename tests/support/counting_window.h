// For the tests that a pass lets the window's messages through while it runs: a window that
// counts the WM_USER messages it handles, and the step of a slow change that posts it one.
#pragma once

#include <windows.h>

#include <vector>

// The window, put into mainWindow (the run's main window) while the object lives.
class CountingWindow {
public:
  explicit CountingWindow(HWND& mainWindow);
  ~CountingWindow();
  CountingWindow(const CountingWindow&) = delete;
  CountingWindow& operator=(const CountingWindow&) = delete;

  HWND Handle() const { return window_; }
  // Forgets the messages handled and the slow changes made.
  void Restart();
  // How many messages the window had handled at each slow change.
  const std::vector<int>& HandledAtChanges() const;

private:
  HWND& mainWindow_;
  HWND window_ = nullptr;
};

// What a slow change does first: notes how many messages the window has handled, and at the
// first change posts it one and then takes longer than a user may wait, so that by each later
// change the message must have been handled.
void SlowChangeStep();
