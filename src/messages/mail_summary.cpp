// The new-mail summary of one base: the messages after the caller's LastRead, which of
// them are to and from the caller, and how many the caller may read, with a progress
// mark every tenth of the way and a key to cut the walk short.
#include <string>

#include "messages/message_base.h"
#include "messages/messages.h"
#include "messages/read_loop.h"
#include "node/node.h"
#include "pc/dosfs.h"
#include "pc/runtime_error.h"
#include "term/prompt_numbers.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr size_t kListRestart = 200;  // a longer list starts again at the next entry
constexpr size_t kListShown = 50;
constexpr int16_t kSeesAllLevel = 98;  // callers above it count every private message

struct Summary {
  std::string to_list;
  std::string from_list;
  long count = 0;
};

void AddEntry(std::string& list, const std::string& entry) { list += entry + " "; }

void TakeMessage(Summary& s, int32_t number, const MessageHeader& h) {
  bool is_private = IsPrivateStatus(h.Status);
  std::string entry = std::to_string(number);
  if (is_private) entry = "*" + entry + "*";
  if (s.to_list.size() > kListRestart) s.to_list.clear();
  if (s.from_list.size() > kListRestart) s.from_list.clear();
  bool to_caller = h.To == CurrentUser.Name;
  bool from_caller = h.From == CurrentUser.Name;
  if (to_caller) AddEntry(s.to_list, entry);
  if (from_caller) AddEntry(s.from_list, entry);
  if (IsPublicStatus(h.Status) || (is_private && (to_caller || from_caller)) ||
      CurrentUser.SecLevel > kSeesAllLevel)
    ++s.count;
}

void Walk(Summary& s, int32_t base, int32_t start) {
  HeaderScan scan;
  if (!OpenHeaderScan(scan, base)) RuntimeError(OpenErrorNumber());
  int64_t records = ScanRecordCount(scan);
  int64_t highest = PackOffset + records;
  int64_t interval = (highest - start - 1) / 10;
  if (interval < 1) interval = 1;
  // Messages removed by packing are not in the file any more, but they are still new to
  // a caller who last read before them: they count for the progress marks.
  int64_t first_in_file = int64_t(PackOffset) + 1;
  int64_t walked = 0;
  for (int64_t m = int64_t(start) + 1; m <= highest; ++m) {
    MessageHeader h;
    if (m >= first_in_file && ScanHeader(scan, int32_t(m - first_in_file), h) &&
        h.Status != kStatusKilled)
      TakeMessage(s, int32_t(m), h);
    if (FrontEndMode) continue;
    if (++walked % interval == 0) SendText(GetPrompt(kMailProgressPrompt));
    if (TakeWaitingKey()) break;
  }
  SendText("\r\n");
  CloseHeaderScan(scan);
}

}  // namespace

void MailSummary(int32_t base) {
  // A summary of another base (the script's CM) leaves the current base's numbering as
  // it was.
  int32_t current_pack = PackOffset;
  Summary s;
  int32_t start = ReadLastReadChecked(base);
  std::string name = ReadBaseDescriptor(base);
  SendText(GetPrompt(kMailLookingPrompt) + " " + name);
  Walk(s, base, start);
  PackOffset = current_pack;
  std::string to_list = s.to_list.substr(0, kListShown);
  std::string from_list = s.from_list.substr(0, kListShown);
  if (to_list.empty() && from_list.empty() && s.count == 0) {
    SendLine(GetPrompt(kNoMailPrompt));
    return;
  }
  if (!to_list.empty()) SendLine(GetPrompt(kMailToYouPrompt) + " " + to_list);
  if (!from_list.empty()) SendLine(GetPrompt(kMailFromYouPrompt) + " " + from_list);
  if (s.count != 0) SendLine(GetPrompt(kMailCountPrompt) + " " + std::to_string(s.count));
}

}  // namespace zun
