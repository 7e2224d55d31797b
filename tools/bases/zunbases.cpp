// zunbases: the sysop's upkeep of the message bases. Run in the board directory, while
// the board runs or not:
//   zunbases purge BASE --older-than DAYS   kills the messages written DAYS or more days
//                                            ago (a date that cannot be read is kept)
//   zunbases purge BASE --keep LAST         kills all but the LAST newest messages that
//                                            are not killed already
//   zunbases pack BASE                      takes the killed messages out of the files
// Killing only marks a message (as a caller's K does); the pack gives the room back.
// Numbers never change: the pack counts the messages it takes off the front in the
// descriptor's pack offset, and keeps killed messages further on as empty headers, so
// every caller's last-read pointer still means the same message. Both hold the write
// lock of M<n>.MES, so no node saves into the base meanwhile. A pack cut short (a
// crash, a kill) is finished or undone by the next zunbases run on the base, or by the
// first node that opens it.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "messages/message_base.h"
#include "node/node_config.h"
#include "pc/clock.h"
#include "pc/dosfs.h"
#include "pc/region_lock.h"
#include "shared/text.h"

namespace zun {
namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "zunbases: %s\n", why.c_str());
  return 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: zunbases purge BASE --older-than DAYS\n"
               "       zunbases purge BASE --keep LAST\n"
               "       zunbases pack BASE\n");
  return 2;
}

// BASE as the board names it: digits only, and its M<n>.MES there.
std::optional<int32_t> BaseNumber(const std::string& typed) {
  bool ok = false;
  long n = ParseDecimal(typed, &ok);
  if (!ok || typed.empty() || typed.find_first_not_of("0123456789") != std::string::npos || n > INT32_MAX)
    return std::nullopt;
  return int32_t(n);
}

long Today() {
  DosDateTime t = GetDosDateTime();
  return DayNumber(FormatDate(t.year, t.month, t.day));
}

int Purge(int32_t base, const std::string& how, const std::string& count_text) {
  bool ok = false;
  long count = ParseDecimal(count_text, &ok);
  bool by_age = how == "--older-than";
  if (!ok || count < (by_age ? 1 : 0)) return Fail(by_age ? "DAYS must be 1 or more" : "LAST must be 0 or more");
  std::string text = BaseText(base);
  long today = Today(), live = 0, killed = 0;
  std::string error;
  // From the newest back, so --keep counts the messages still standing.
  auto pick = [&](const MessageHeader& h) {
    if (!by_age) return ++live > count;
    long day = DayNumber(h.Date);
    return day >= 0 && today - day >= count;
  };
  if (!KillMessages(text, pick, killed, error)) return Fail(error);
  std::printf("base %s: %ld message(s) killed; zunbases pack %s gives their room back\n", text.c_str(), killed,
              text.c_str());
  return 0;
}

// A test stops the pack at a stage with ZUN_PACK_KILL_AT=<stage>, as a kill -9 would.
void KillAtStage(int stage) {
  const char* at = std::getenv("ZUN_PACK_KILL_AT");
  if (at && std::atoi(at) == stage) std::raise(SIGKILL);
}

int Pack(int32_t base) {
  std::string text = BaseText(base);
  if (!DosFileExists(BaseFileName(text, ".MES"))) return Fail("no base " + text + " here");
  PackResult result;
  if (!PackBase(base, result, KillAtStage)) return Fail("base " + text + ": " + result.error);
  if (!result.packed) {
    std::printf("base %s: nothing to pack\n", text.c_str());
    return 0;
  }
  std::printf("base %s packed: %d killed message(s) off the front (pack offset %d), %d kept empty; "
              "%lld of %lld line records left\n",
              text.c_str(), result.dropped, result.pack_offset, result.emptied,
              static_cast<long long>(result.lines_after), static_cast<long long>(result.lines_before));
  return 0;
}

}  // namespace
}  // namespace zun

int main(int argc, char** argv) {
  using namespace zun;
  MakeNewFilesPrivate();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 2) return Usage();
  std::optional<int32_t> base = BaseNumber(args[1]);
  if (!base) return Fail("BASE must be a base number");
  if (args[0] == "pack" && args.size() == 2) return Pack(*base);
  if (args[0] == "purge" && args.size() == 4 && (args[2] == "--older-than" || args[2] == "--keep"))
    return Purge(*base, args[2], args[3]);
  return Usage();
}
