// The new-mail scan of every base (menu code 44, login step M): in each base the caller
// may enter, the messages after the caller's LastRead that are addressed to the caller,
// private ones marked, so mail left in another base than the current one is seen. It
// only looks: no LastRead moves and the current base stays as it was.
#include <string>

#include "messages/message_base.h"
#include "messages/messages.h"
#include "shared/text.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr size_t kNumbersShown = 50;  // characters of message numbers on a base's line

struct BaseMail {
  long count = 0;
  std::string numbers;
};

// Walks base n from the message after from; false when the caller cut it short.
bool ScanBase(int32_t base, int32_t pack_offset, int32_t from, BaseMail& mail) {
  HeaderScan scan;
  if (!OpenHeaderScan(scan, base)) return true;
  int32_t records = ScanRecordCount(scan);
  bool whole = true;
  for (int32_t record = from > pack_offset ? from - pack_offset : 0; record < records; ++record) {
    MessageHeader h;
    if (!ScanHeader(scan, record, h)) break;
    if (h.Status == kStatusKilled || h.To != CurrentUser.Name) continue;
    ++mail.count;
    std::string entry = std::to_string(pack_offset + record + 1);
    if (IsPrivateStatus(h.Status)) entry = "*" + entry + "*";
    if (mail.numbers.size() + entry.size() < kNumbersShown) mail.numbers += entry + " ";
    if (TakeWaitingKey()) {
      whole = false;
      break;
    }
  }
  CloseHeaderScan(scan);
  return whole;
}

}  // namespace

void ScanAllBasesForMail() {
  SendText("Looking for new mail to you in every base...\r\n");
  long bases_with_mail = 0;
  for (int32_t base : CallerBaseNumbers()) {
    BaseDescriptor descriptor;
    if (!BaseOpenToCaller(base, descriptor)) continue;
    BaseMail mail;
    bool whole = ScanBase(base, descriptor.PackOffset, ReadLastRead(base), mail);
    if (mail.count > 0) {
      ++bases_with_mail;
      SendLine("  " + TrimRight(descriptor.Name) + " (base " + std::to_string(base) + "): " +
               std::to_string(mail.count) + " new to you: " + mail.numbers);
    }
    if (!whole) {
      SendLine("Scan cut short.");
      return;
    }
  }
  if (bases_with_mail == 0) SendLine("No new mail to you in any base.");
}

}  // namespace zun
