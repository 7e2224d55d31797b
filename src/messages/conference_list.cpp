// The conference list of CNUMS.DAT and the read prompt's cursor through it. A file of
// more than 100 records keeps its first 100; an empty file is no list at all, so the
// read prompt never offers a continuation into an entry that does not exist.
#include <array>
#include <cstdio>

#include "messages/messages.h"
#include "pc/dosfs.h"
#include "shared/conference_record.h"

namespace zun {
namespace {

constexpr int kMaxConferences = 100;

std::array<ConferenceRecord, kMaxConferences + 1> entries;  // 1..count
int count = 0;
int cursor = -1;      // -1: no CNUMS.DAT
int start_mark = 0;   // the entry reading began in; 0 when that base is not listed

}  // namespace

void LoadConferenceList() {
  count = 0;
  cursor = -1;
  start_mark = 0;
  DosFile file = DosOpen("CNUMS.DAT", "rb");
  if (!file) return;
  uint8_t bytes[kConferenceRecordSize];
  while (count < kMaxConferences && std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes)
    entries[size_t(++count)] = UnpackConferenceRecord(bytes);
  cursor = 1;
}

bool HasConferenceList() { return cursor != -1 && count > 0; }
int ConferenceCount() { return count; }

int ConferenceBase(int entry) {
  if (entry < 1 || entry > count) return 0;
  return entries[size_t(entry)].BaseNumber;
}

void StartConferenceRound(int32_t current) {
  start_mark = 0;
  for (int k = 1; k <= count; ++k)
    if (entries[size_t(k)].BaseNumber == current) start_mark = k;
  if (!HasConferenceList()) return;
  cursor = start_mark == 0 || start_mark == count ? 1 : start_mark + 1;
}

bool ConferenceRoundOver() { return !HasConferenceList() || cursor == start_mark; }

int ConferenceCursorBase() { return ConferenceBase(cursor); }

int NextConference() {
  int base = ConferenceCursorBase();
  if (HasConferenceList()) cursor = cursor >= count ? 1 : cursor + 1;
  return base;
}

std::vector<int32_t> CallerBaseNumbers() {
  std::vector<int32_t> numbers{0};
  for (int k = 1; k <= ConferenceCount(); ++k) {
    int32_t base = ConferenceBase(k);
    bool listed = false;
    for (int32_t n : numbers) listed = listed || n == base;
    if (!listed && base >= 0 && base <= 65535) numbers.push_back(base);
  }
  return numbers;
}

}  // namespace zun
