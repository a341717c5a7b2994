// A robot that takes an interactive run of an uninstaller copy to its end: it answers each
// question as it comes with an answer it draws, presses the finish button of the finished
// window, and answers No to a restart question. It records what it was asked and what the run
// got for an answer, so that a model can say what those answers leave.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "block/installation.h"
#include "support/robot.h"

enum class Question { Confirmation, PutBack, SharedFile };
enum class Answer { Yes, No, YesToAll, NoToAll, Dismissed };

struct AskedQuestion {
  Question question;
  std::string text;  // the shared file's path, or the message box's text
  Answer answer;     // what the run got: a dismissal that left the box open ends as No
};

// "remove shared file \"C:\...\a.dll\"", and with its answer: "...: Yes to all".
std::string DescribeQuestion(Question question, const std::string& text);
std::string DescribeQuestion(const AskedQuestion& asked);

// The texts the robot tells the questions apart by, and the window whose finish it presses.
extern const char kPutBackQuestion[];
extern const char kRestartQuestion[];

// Gives the installation a window (the finish and Details buttons, the end texts) and the
// texts of every question: "Remove shared file" shows the path alone.
void AddWindowAndQuestions(Installation& installation);

// Answers the started program's questions until it ends or timeoutMs passed (then it is
// ended). draw(n) gives a number below n: the confirmation goes on at 8 in 10, "Put back"
// takes each answer at 1 in 3, "Remove shared file" each of its four buttons or a dismissal at
// 1 in 5; a dismissal is, drawn, a close request to the box, Escape, Alt+F4 or a close request
// to the whole program. A box that a dismissal leaves open is answered No. Whatever the robot
// cannot place is added to problems. True when the program ended in time; its exit code in
// exitCode.
bool AnswerQuestions(Program& program, const std::function<uint32_t(uint32_t)>& draw,
                     std::vector<AskedQuestion>& asked, std::vector<std::string>& problems,
                     DWORD& exitCode, DWORD timeoutMs);
