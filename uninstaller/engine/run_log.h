// The run log ("/LOG=path"): a plain-text record, CR LF per line, of what a run did with each
// item and why it ended. Without the option nothing is written, and every call below returns
// at once. A log that cannot be created or written never changes the run.
#pragma once

#include <stdint.h>

#include "foundation/byte_string.h"

// Where the arguments start in the command line as typed: after the program's name, which may
// be quoted.
uint32_t ArgumentsStart(const char* commandLine);

// The path given with "/LOG=" in the arguments (quoted when it holds blanks), taken from the
// command line as typed; false when there is none. logStart and logEnd mark where the option
// stands, so that the other options are not looked for inside its path.
bool FindLogOption(const char* commandLine, ByteString& path, uint32_t& logStart, uint32_t& logEnd);
// " /LOG=", after a blank as the log's first line lists it.
extern const char kLogOption[];

// Creates or replaces the file; false (and no log) when it cannot be created.
bool OpenRunLog(const char* path);
bool RunLogActive();

// One line: the pieces in their order (a null piece is left out), then CR LF.
void LogLine(const char* first, const char* second = nullptr, const char* third = nullptr);
// "what: item" with the item's bytes up to its first NUL, as recorded.
void LogItem(const char* what, const ByteString& item);
// The words of "kind line skipped, not a full path: line" after the kind ("File"), from the
// blank before "line" on: a line of the section of that kind that names no full path, which
// the passes leave alone.
extern const char kLineSkipped[];
// Pieces of a line that is ended by LogEndLine.
void LogText(const char* text);
void LogBytes(const ByteString& bytes);
// Counts and exit codes, all unsigned: 0xFFFFFFFF is 4294967295, never -1.
void LogNumber(uint32_t value);
void LogEndLine();

// A preview's log: every text of a real run's line that tells of a change is written in its
// "would" form. Such a text carries both wordings of the words that differ,
// PREVIEW_WORDS("kept", "would stay"), and LogText writes the one of the run. A text that starts
// with LOG_NOTED says why something would stay: in a preview, its line ends with the note that
// the preview's record gave for it, if any: " (holds notes.txt)".
#define PREVIEW_WORDS(real, preview) "\1" real "\2" preview "\3"
#define LOG_NOTED "\4"
void SetPreviewWording(bool preview);
// The note for the line being written, text then detail (either may be null); replace says
// whether it takes the place of a note given earlier for the same line. Every line's end
// forgets it.
void LogNote(const char* text, const char* detail, bool replace);

// Writes out what is buffered and closes the file.
void CloseRunLog();
