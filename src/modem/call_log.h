// The call log: one line per event of a call (connected, ringing a line, answered,
// busy, no answer, refused, hung up with its cause, duration and bytes each way),
// written to the log file and, when stderr is a terminal, there too. It says who
// called and how, never what the caller typed. zunmodem's own notices go to stderr in
// the same form, every line starting with its date and time (the runner sends stderr
// to the call log's file).
#pragma once
#include <cstdint>
#include <string>

#include "modem/caller_link.h"

namespace zun {

struct CallLog {
  std::string path;
  int fd = -1;            // the log file, opened for appending
  bool to_stderr = false;  // stderr is a terminal: the sysop watches
};

// Opens (creates) the log for appending, owner-only. False with a reason when it cannot.
bool OpenCallLog(CallLog& log, const std::string& path, std::string& error);
// Opens the path again (after the log was rotated away); stderr, when it was the old
// file, becomes the new one too. The old file stays in use when the new one cannot be
// opened: false with a reason then.
bool ReopenCallLog(CallLog& log, std::string& error);
void CloseCallLog(CallLog& log);
// zunmodem's own notices, "<time> zunmodem: text", on stderr (LogLine is the node's
// activity log, not this).
void ModemLog(const std::string& text);

// Why a call ended.
enum class HangUpCause { kCallerLeft, kDtr, kAth, kCarrierLost, kNoAnswer, kBusy, kRefused, kIdle, kSilent, kStopped };
const char* HangUpCauseText(HangUpCause cause);

// What one call has done so far, kept with the caller.
struct CallRecord {
  int64_t start_ms = 0;     // when it connected (emulated clock)
  int64_t answered_ms = -1;  // when a line answered it
  std::string line;         // the line it rang
  uint64_t bytes_in = 0;    // from the caller, as the client sent them
  uint64_t bytes_out = 0;   // to the caller, as sent
  bool logged_end = false;
};

// One event line: "<time> <listener> from <address>:<port> [term <type> <cols>x<rows>] <event>".
void LogCallEvent(CallLog& log, const CallInfo& info, const std::string& event);
// The end of a call: cause, duration, bytes each way (once per call).
void LogCallEnd(CallLog& log, const CallInfo& info, CallRecord& record, HangUpCause cause,
                int64_t now_ms);
// The text of one event line, without the time (for tests).
std::string CallEventText(const CallInfo& info, const std::string& event);

}  // namespace zun
