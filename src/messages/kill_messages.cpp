// Killing messages from outside a call (a purge, a caller deleted): the reader's K for
// many at once, under the base's write lock, the numbering kept.
#include <climits>
#include <vector>

#include "messages/message_base.h"
#include "pc/dosfs.h"
#include "pc/region_lock.h"

namespace zun {

bool KillMessages(const std::string& base_text, const std::function<bool(const MessageHeader&)>& kill,
                  long& killed, std::string& error) {
  killed = 0;
  // A pack cut short would copy its old headers back over these kills.
  if (!FinishPendingPack(base_text)) {
    error = "a pack of base " + base_text + " cut short cannot be finished";
    return false;
  }
  DosFile file = DosOpen(BaseFileName(base_text, ".MES"), "r+b");
  if (!file) {
    error = "no base " + base_text + " here (" + BaseFileName(base_text, ".MES") + " cannot be written)";
    return false;
  }
  RegionLock lock(file, 0, LONG_MAX, RegionLockKind::kWrite);
  long records = StoredFileSize(file).value_or(0) / long(kMessageHeaderSize);
  std::vector<uint8_t> bytes(size_t(records) * kMessageHeaderSize);
  if (records > 0 && !ReadRecordAt(file, 0, bytes.data(), bytes.size())) {
    error = "cannot read base " + base_text;
    return false;
  }
  for (long r = records - 1; r >= 0; --r) {
    uint8_t* at = bytes.data() + size_t(r) * kMessageHeaderSize;
    MessageHeader h = UnpackMessageHeader(at);
    if (h.Status == kStatusKilled || !kill(h)) continue;
    h.Status = kStatusKilled;
    PackMessageHeader(h, at);
    if (!WriteRecordAt(file, long(r) * long(kMessageHeaderSize), at, kMessageHeaderSize)) {
      error = "cannot write base " + base_text + " (" + std::to_string(killed) + " killed before)";
      return false;
    }
    ++killed;
  }
  return true;
}

}  // namespace zun
