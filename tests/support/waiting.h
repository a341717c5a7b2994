// Waiting for something that another program or thread brings about.
#pragma once

#include <windows.h>

// Asks the condition every pollMs milliseconds until it holds, for at most timeoutMs; true when
// it held. The condition is asked once more when the time is up, so that a wait that ends just
// as the condition comes true still sees it.
template <typename Condition>
bool WaitUntil(Condition condition, DWORD timeoutMs, DWORD pollMs = 20) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start >= timeoutMs) return condition();
    Sleep(pollMs);
  }
  return true;
}
