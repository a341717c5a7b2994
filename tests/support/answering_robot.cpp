#include "answering_robot.h"

#include "support/template_controls.h"
#include "support/waiting.h"
#include "window/template_block.h"

const char kPutBackQuestion[] = "Put back the files that the installation replaced?";
const char kRestartQuestion[] = "Restart Windows now?";

namespace {

// The ids of the "Remove shared file" dialog, and the window's finish button.
const int kSharedQuestionText = 1003;
const int kSharedYes = 1005;
const int kSharedNo = 1006;
const int kSharedYesToAll = 1007;
const int kSharedNoToAll = 1008;
const int kFinishButton = 55;

bool Shown(HWND window) { return IsWindow(window) && IsWindowVisible(window); }

bool WaitClosed(HWND window, DWORD timeoutMs) {
  return WaitUntil([&] { return !Shown(window); }, timeoutMs);
}

TemplateControl Control(int32_t type, uint32_t id, const std::string& text, int32_t x, int32_t y,
                        uint32_t style = WS_CHILD | WS_VISIBLE) {
  const bool button = type == 2;
  return ControlRecord(type, id, text, style, {x, y, button ? 90 : 300, button ? 24 : 18},
                       template_format::kWindowTextSentinel, template_format::kButtonFaceSentinel);
}

Answer Draw(Question question, const std::function<uint32_t(uint32_t)>& draw) {
  switch (question) {
    case Question::Confirmation: {
      const uint32_t n = draw(10);
      return n == 0 ? Answer::No : n == 1 ? Answer::Dismissed : Answer::Yes;
    }
    case Question::PutBack: {
      const Answer answers[] = {Answer::Yes, Answer::No, Answer::Dismissed};
      return answers[draw(3)];
    }
    default: {
      const Answer answers[] = {Answer::Yes, Answer::No, Answer::YesToAll, Answer::NoToAll,
                                Answer::Dismissed};
      return answers[draw(5)];
    }
  }
}

int ButtonFor(Question question, Answer answer) {
  if (question != Question::SharedFile) return answer == Answer::Yes ? IDYES : IDNO;
  switch (answer) {
    case Answer::Yes: return kSharedYes;
    case Answer::YesToAll: return kSharedYesToAll;
    case Answer::NoToAll: return kSharedNoToAll;
    default: return kSharedNo;
  }
}

// Answers one question; what the run got for an answer, or false in closed when the box did
// not close.
Answer Reply(HWND dialog, Question question, const std::function<uint32_t(uint32_t)>& draw,
             bool& closed) {
  Answer answer = Draw(question, draw);
  if (answer == Answer::Dismissed) {
    switch (draw(4)) {
      case 0: PostMessageA(dialog, WM_CLOSE, 0, 0); break;
      case 1: PressEscape(dialog); break;
      case 2: PressAltF4(dialog); break;
      default: {
        // A close request to the whole program: the window too, which ends the run at its
        // finish when the passes are under way.
        DWORD processId = 0;
        GetWindowThreadProcessId(dialog, &processId);
        RequestClose(processId);
        break;
      }
    }
    closed = WaitClosed(dialog, 3000);
    if (closed) return answer;
    answer = Answer::No;  // the box stays open: only its buttons answer it
  }
  PressButton(dialog, ButtonFor(question, answer));
  closed = WaitClosed(dialog, 10000);
  return answer;
}

}  // namespace

std::string DescribeQuestion(Question question, const std::string& text) {
  const char* names[] = {"confirmation", "put back", "remove shared file"};
  return std::string(names[static_cast<int>(question)]) + " \"" + text + "\"";
}

std::string DescribeQuestion(const AskedQuestion& asked) {
  const char* answers[] = {"Yes", "No", "Yes to all", "No to all", "dismissed"};
  return DescribeQuestion(asked.question, asked.text) + ": " +
         answers[static_cast<int>(asked.answer)];
}

void AddWindowAndQuestions(Installation& installation) {
  installation.messages.push_back({3, kPutBackQuestion});
  installation.messages.push_back({4, "%s"});
  installation.messages.push_back({5, "Files not removed:"});
  installation.messages.push_back({6, "Folders not removed:"});
  installation.messages.push_back({8, kRestartQuestion});
  installation.messages.push_back({9, "Yes to &all"});
  installation.messages.push_back({10, "No to a&ll"});
  installation.messages.push_back({11, "&Yes"});
  installation.messages.push_back({12, "&No"});
  WindowTemplate window = CaptionedWindow("from the template", 420, 200);
  window.controls.push_back(Control(1, 57, "Removing %s from this computer.", 10, 10));
  window.controls.push_back(Control(1, 71, "The uninstallation is complete.", 10, 60));
  window.controls.push_back(Control(1, 72, "Some items could not be removed.", 10, 80));
  const uint32_t disabled = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED;
  window.controls.push_back(Control(2, 54, "&Details...", 10, 140, disabled));
  window.controls.push_back(Control(2, kFinishButton, "&Finish", 300, 140, disabled));
  installation.templateBlock = BuildTemplateBlock(window);
}

bool AnswerQuestions(Program& program, const std::function<uint32_t(uint32_t)>& draw,
                     std::vector<AskedQuestion>& asked, std::vector<std::string>& problems,
                     DWORD& exitCode, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  bool finishPressed = false;
  HWND unknown = nullptr;
  DWORD unknownSince = 0;
  while (GetTickCount() - start < timeoutMs) {
    if (program.Wait(0, exitCode)) return true;
    HWND dialog = nullptr;
    HWND window = nullptr;
    for (HWND top : TopWindows(program.Id())) {
      (ClassName(top) == "#32770" ? dialog : window) = top;
    }
    if (dialog) {
      bool closed = true;
      if (WindowText(dialog) == "Remove shared file") {
        const std::string path = WindowText(GetDlgItem(dialog, kSharedQuestionText));
        const Answer answer = Reply(dialog, Question::SharedFile, draw, closed);
        asked.push_back({Question::SharedFile, path, answer});
      } else {
        const std::string text = MessageBoxText(dialog);
        if (text == kRestartQuestion) {
          PressButton(dialog, IDNO);
          closed = WaitClosed(dialog, 10000);
        } else if (text == kPutBackQuestion || (!window && asked.empty())) {
          const Question question = text == kPutBackQuestion ? Question::PutBack
                                                             : Question::Confirmation;
          const Answer answer = Reply(dialog, question, draw, closed);
          asked.push_back({question, text, answer});
        } else if (dialog != unknown || GetTickCount() - unknownSince < 1000) {
          // A box being made, or one that goes by itself (the restart question when the finish
          // is pressed as the run ends at it), is looked at again a moment later.
          if (dialog != unknown) unknownSince = GetTickCount();
          unknown = dialog;
          Sleep(20);
          continue;
        } else {
          problems.push_back("a box the robot does not know: \"" + WindowText(dialog) + "\": " + text);
          // No, where the box has it: never a Yes that nobody drew.
          const std::vector<int> ids = ButtonIds(dialog);
          bool hasNo = false;
          for (int id : ids) hasNo = hasNo || id == IDNO;
          PressButton(dialog, hasNo || ids.empty() ? IDNO : ids.back());
          closed = WaitClosed(dialog, 10000);
        }
      }
      if (!closed) {
        problems.push_back("a box stayed open after its answer: " + WindowText(dialog));
        break;
      }
      continue;
    }
    if (window && !finishPressed && IsWindowEnabled(GetDlgItem(window, kFinishButton))) {
      PressButton(window, kFinishButton);
      finishPressed = true;
    }
    Sleep(20);
  }
  if (program.Wait(0, exitCode)) return true;
  problems.push_back(finishPressed ? "the run did not end after its finish"
                                   : "the run neither asked nor finished in time");
  program.Kill();
  return false;
}
