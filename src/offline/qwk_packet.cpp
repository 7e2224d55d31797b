// A caller's packet gathered from the bases: each chosen base walked from the caller's
// LastRead on, headers read ahead in blocks and each message's lines in one read.
#include <string>

#include "offline/offline.h"
#include "shared/text.h"
#include "users/users.h"

namespace zun {
namespace {

// Whether the message goes to this caller at all: never a killed one, a private one
// only to its addressee.
bool ForCaller(const MessageHeader& h, const std::string& caller) {
  if (h.Status == kStatusKilled) return false;
  return !IsPrivateStatus(h.Status) || UpperStr(TrimRight(h.To)) == caller;
}

}  // namespace

PacketFiles BuildQwkPacket(const PacketFrame& frame, const QwkLimits& limits, std::vector<BaseWalk>& walks,
                           int32_t& count) {
  walks.clear();
  QwkPacketWriter writer(frame);
  std::string caller = UpperStr(TrimRight(frame.CallerName));
  PacketMessage message;
  for (const PacketBase& base : frame.Bases) {
    if (!base.Chosen || writer.Count() >= limits.Total) continue;
    BaseDescriptor descriptor;
    HeaderScan scan;
    if (!ReadDescriptorFile(BaseText(base.Number), descriptor) || !OpenTextScan(scan, base.Number)) continue;
    BaseWalk walk{base.Number, ReadLastRead(base.Number), 0};
    int64_t highest = int64_t(descriptor.PackOffset) + ScanRecordCount(scan);
    int64_t first = int64_t(walk.LastWalked) + 1;
    if (first <= descriptor.PackOffset) first = int64_t(descriptor.PackOffset) + 1;
    message.Base = base.Number;
    for (int64_t m = first; m <= highest; ++m) {
      if (walk.Taken >= limits.PerBase || writer.Count() >= limits.Total) break;
      if (!ScanHeader(scan, int32_t(m - descriptor.PackOffset - 1), message.Header)) break;
      walk.LastWalked = int32_t(m);
      if (!ForCaller(message.Header, caller)) continue;
      ScanLines(scan, message.Header, message.Lines);
      message.Header.Number = int32_t(m);
      writer.Add(message);
      ++walk.Taken;
    }
    CloseHeaderScan(scan);
    walks.push_back(walk);
  }
  count = writer.Count();
  return writer.Finish();
}

}  // namespace zun
