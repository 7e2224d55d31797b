// Shared by the files of the read prompt and the new-mail summary; not part of the
// messages subsystem's contract.
#pragma once
#include <cstdint>
#include <string>

namespace zun {

// The read prompt's own state beside what message entry sees (read_prompt.h).
struct ReadLoopState {
  char Direction = '+';     // '+', '-' or 'Y' (scan forward for the caller's own mail)
  bool StepOn = false;      // the last message was passed over: move on without a prompt
  bool Quit = false;
  int32_t Highest = 0;      // PackOffset + records, recomputed on each pass (32-bit)
  // CurrentHeader and MessageLines hold message ReadPrompt.Current of the open base.
  bool HeaderIsCurrent = false;
  // The message ReadOne read last in this base (0: none yet). A number past the end
  // reads nothing, so this one stays the message a reply answers.
  int32_t LastMessageRead = 0;
};
extern ReadLoopState ReadLoop;

// Makes sure the message in memory is the current one, reading it when not (after a
// reply, a base change or a jump past the end); false when the current number names
// no message of the base. Sets ReadPrompt.Hidden for what it read.
bool CurrentMessageInMemory();
// Whether the caller may read the message in memory: not killed, and not another
// caller's private message unless the caller is at or above SysopLevel.
bool CallerMayRead();
// The message in memory is to or from the caller.
bool CallersOwnMessage();

// The read-prompt commands K, T, M, N, C, ? and H (answer upper-cased in `upper`).
bool IsReadCommand(const std::string& upper);
// Runs one; true when processing goes on with the answer (T on a message that answers
// another: the answer has become that message's number).
bool RunReadCommand(std::string& answer);
// E: the header edit. True when the answer is to be processed as a read-prompt answer
// from the commands on (the caller typed something other than T, S and P).
bool EditHeader(std::string& answer);
// The current number as LastRead is to keep it: never past the highest message.
int32_t LastReadToKeep();
// Entering a base to read it, also after C: flags cleared, LastRead, the log line, the base open.
void BeginReadingBase();
// R, RE, RR and S: handed to message entry (read_prompt.h).
void AnswerFromReadPrompt(const std::string& upper);

// Shows CurrentHeader and its lines, with the more-prompts.
void ShowMessage();

// Whether a message's line k (counted from 1) is followed by the more-prompt: a local
// caller is asked after lines 17, 38, 59 and 80, a remote one a line later.
bool MoreAfterLine(int k);

}  // namespace zun
