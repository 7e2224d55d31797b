#include "modem/call_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "shared/clock.h"

namespace zun {

namespace {

void WriteAll(int fd, const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    ssize_t n = write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    at += size_t(n);
  }
}

std::string Stamp() {
  DosDateTime t = GetDosDateTime();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

std::string Duration(int64_t ms) {
  int64_t s = ms < 0 ? 0 : ms / 1000;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", (long long)(s / 3600),
                (long long)(s / 60 % 60), (long long)(s % 60));
  return buf;
}

int OpenLogFile(const std::string& path, std::string& error) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) error = "call log " + path + ": " + std::strerror(errno);
  return fd;
}

bool SameFile(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

bool OpenCallLog(CallLog& log, const std::string& path, std::string& error) {
  log.path = path;
  log.fd = OpenLogFile(path, error);
  if (log.fd < 0) return false;
  log.to_stderr = isatty(2);
  return true;
}

bool ReopenCallLog(CallLog& log, std::string& error) {
  int fd = OpenLogFile(log.path, error);
  if (fd < 0) return false;
  if (log.fd >= 0) {
    if (SameFile(log.fd, 2)) dup2(fd, 2);
    close(log.fd);
  }
  log.fd = fd;
  return true;
}

void CloseCallLog(CallLog& log) {
  if (log.fd >= 0) close(log.fd);
  log.fd = -1;
}

void ModemLog(const std::string& text) {
  WriteAll(2, Stamp() + " zunmodem: " + text + "\n");
}

const char* HangUpCauseText(HangUpCause cause) {
  switch (cause) {
    case HangUpCause::kCallerLeft: return "caller left";
    case HangUpCause::kDtr: return "DTR";
    case HangUpCause::kAth: return "ATH";
    case HangUpCause::kCarrierLost: return "carrier lost";
    case HangUpCause::kNoAnswer: return "no answer";
    case HangUpCause::kBusy: return "busy";
    case HangUpCause::kRefused: return "refused";
    case HangUpCause::kIdle: return "never negotiated";
    case HangUpCause::kSilent: return "silent";
    case HangUpCause::kStopped: return "zunmodem stopped";
  }
  return "?";
}

std::string CallEventText(const CallInfo& info, const std::string& event) {
  std::string text = info.listener + " from " + info.address + ":" + std::to_string(info.port);
  if (!info.terminal.empty() || info.columns > 0) {
    text += " term " + (info.terminal.empty() ? std::string("-") : info.terminal);
    if (info.columns > 0) text += " " + std::to_string(info.columns) + "x" + std::to_string(info.rows);
  }
  return text + " " + event;
}

void LogCallEvent(CallLog& log, const CallInfo& info, const std::string& event) {
  std::string line = Stamp() + " " + CallEventText(info, event) + "\n";
  if (log.fd >= 0) WriteAll(log.fd, line);
  if (log.to_stderr) WriteAll(2, "zunmodem: " + line);
}

void LogCallEnd(CallLog& log, const CallInfo& info, CallRecord& record, HangUpCause cause,
                int64_t now_ms) {
  if (record.logged_end) return;
  record.logged_end = true;
  std::string event = "ended: " + std::string(HangUpCauseText(cause));
  if (!record.line.empty()) event += ", line " + record.line;
  event += ", " + Duration(now_ms - record.start_ms) + ", " + std::to_string(record.bytes_in) +
           " bytes in, " + std::to_string(record.bytes_out) + " bytes out";
  LogCallEvent(log, info, event);
}

}  // namespace zun
