/*
 * Drives the message pumping with a real window whose procedure counts WM_USER messages, so a test
 * can tell how many messages were dispatched. The messages are posted, not sent, and so wait in
 * the thread's queue until a pump takes them. That queue and the counter outlive a test: the
 * fixture zeroes the counter before each test and empties the queue after it.
 */
#include "engine/message_loop.h"

#include <gtest/gtest.h>

namespace {

int gUserMessages = 0;

LRESULT CALLBACK CountingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) {
    ++gUserMessages;
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class MessageLoop : public testing::Test {
protected:
  void SetUp() override {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = CountingProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "MessageLoopTest";
    // From the second test on the class is already registered and this call fails. That does no
    // harm: the window is made from the first registration.
    RegisterClassA(&windowClass);
    window_ = CreateWindowA("MessageLoopTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                            nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    gUserMessages = 0;
  }
  void TearDown() override {
    DestroyWindow(window_);
    MainWindow = nullptr;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  HWND window_ = nullptr;
};

TEST_F(MessageLoop, PumpHandlesWhatWaitsAndReturnsWhenNothingIsLeft) {
  for (int i = 0; i < 3; ++i) PostMessageA(window_, WM_USER, 0, 0);
  PumpMessages();
  EXPECT_EQ(gUserMessages, 3);
  PumpMessages();  // nothing waits: returns at once
  EXPECT_EQ(gUserMessages, 3);
}

TEST_F(MessageLoop, QuitMessageIsUsedUpAndEndsThePumping) {
  PostQuitMessage(7);
  PumpMessages();
  MSG message;
  EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  // The run goes on: later messages are handled by the next pump.
  PostMessageA(window_, WM_USER, 0, 0);
  PumpMessages();
  EXPECT_EQ(gUserMessages, 1);
}

TEST_F(MessageLoop, StepMarkersAppearOnlyWithAWindow) {
  // Created without WS_VISIBLE under a parent that is shown next, so IsWindowVisible depends on
  // the marker's own state alone.
  HWND marker = CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 10, 10, window_,
                              reinterpret_cast<HMENU>(61), GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(marker, nullptr);
  ShowWindow(window_, SW_SHOW);
  MainWindow = nullptr;
  ShowStepMarker(61);
  EXPECT_FALSE(IsWindowVisible(marker));
  PostMessageA(window_, WM_USER, 0, 0);
  MainWindow = window_;
  ShowStepMarker(61);
  EXPECT_TRUE(IsWindowVisible(marker));
  EXPECT_EQ(gUserMessages, 1);  // and the waiting messages were handled
}

TEST_F(MessageLoop, FinalLoopReturnsTheQuitValue) {
  PostMessageA(window_, WM_USER, 0, 0);
  // WM_QUIT is delivered only when no posted message waits, so the WM_USER before it is still
  // counted.
  PostQuitMessage(1);
  EXPECT_EQ(RunFinalLoop(window_), 1);
  EXPECT_EQ(gUserMessages, 1);
}

}  // namespace
