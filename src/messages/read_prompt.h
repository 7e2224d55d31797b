// The read prompt's state (menu code 11) as message entry sees it when the read prompt
// hands it R, RE, RR or S, and what entry hands back.
//
// The hand-over: the read prompt calls the entry routine with the base open and the
// current message (the one a reply answers) in CurrentHeader / MessageLines
// (message_base.h); ReadPrompt.Current is that message's number, never past the
// highest one. Entry sets its own replying flag, may WriteLastRead(CurrentBaseNumber,
// ReadPrompt.Current) and CloseBase, and on returning leaves the base open again
// (OpenBase of the current base), whether the message was saved, aborted or refused.
// The read prompt then goes on with its next pass from ReadPrompt.Current; it re-reads
// the current message itself before acting on it again, so entry may leave its own
// header and lines in memory.
#pragma once
#include <cstdint>

namespace zun {

struct ReadPromptState {
  // The message last shown or stepped over; starts at the caller's LastRead. Kept in
  // 32 bits (the highest number is not cut to 16 bits).
  int32_t Current = 0;
  // A message has been displayed since reading began (a reply needs one).
  bool Shown = false;
  // The message in memory is one the caller may not read: a killed message or another
  // caller's private one, passed over unseen. It stays in memory (the read prompt's K
  // and E need its header), but nothing of it may be quoted or answered.
  bool Hidden = false;
  // The read prompt is running (ReadMessages has not returned yet).
  bool Active = false;
};

extern ReadPromptState ReadPrompt;

// Whether R, RE or RR may answer the message in memory: one was shown since reading
// began and the one in memory is not hidden. Otherwise a reply goes on as a new message.
inline bool ReplyHasMessage() { return ReadPrompt.Shown && !ReadPrompt.Hidden; }

}  // namespace zun
