#include "big_base.h"

#include <algorithm>

#include "messages/message_base.h"

namespace zun {
namespace {

constexpr size_t kListRestart = 200;
constexpr size_t kListShown = 50;
constexpr int16_t kSeesAllLevel = 98;

bool Listed(const std::vector<int32_t>& numbers, int32_t n) {
  return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

void AddEntry(std::string& list, const std::string& entry) {
  if (list.size() > kListRestart) list.clear();
  list += entry + " ";
}

MessageHeader HeaderOf(const BigBase& spec, int32_t n) {
  static const char* const kAuthors[] = {"MARY ROE", "BILL BLOGGS", "ANNA SMITH", "PETE JONES",
                                         "LUCY BROWN", "KARL WHITE", "SARA GREEN"};
  MessageHeader h;
  h.Number = n;
  h.To = "ALL";
  h.From = kAuthors[n % 7];
  h.Subject = "Subject of message " + std::to_string(n);
  h.Date = "06-30-89";
  h.Time = "13:45:07";
  if (spec.private_every && n % spec.private_every == 0) {
    h.To = kAuthors[(n + 1) % 7];
    h.Status = kStatusPrivate;
  }
  if (Listed(spec.to_caller, n)) {
    h.To = spec.caller;
    // The first one private: a private message to the caller is still listed.
    h.Status = n == spec.to_caller.front() ? kStatusPrivate : kStatusPublic;
  }
  if (Listed(spec.from_caller, n)) h.From = spec.caller;
  if (spec.killed_every && n % spec.killed_every == 0) h.Status = kStatusKilled;
  h.TextStart = (n - 1) * spec.lines;
  h.TextEnd = h.TextStart + spec.lines;
  return h;
}

void Expect(ExpectedMail& e, const BigBase& spec, const MessageHeader& h, int16_t level) {
  ++e.walked;
  if (h.Status == kStatusKilled) return;
  bool is_private = IsPrivateStatus(h.Status);
  std::string entry = std::to_string(h.Number);
  if (is_private) entry = "*" + entry + "*";
  bool to = h.To == spec.caller, from = h.From == spec.caller;
  if (to) AddEntry(e.to_list, entry);
  if (from) AddEntry(e.from_list, entry);
  if (!is_private || to || from || level > kSeesAllLevel) ++e.count;
  if (to || from) ++e.own;
}

}  // namespace

ExpectedMail WriteBigBase(const BoardWriter& write, int32_t base, const BigBase& spec, int16_t level) {
  ExpectedMail e;
  std::string headers(size_t(spec.count) * kMessageHeaderSize, '\0');
  std::string text(size_t(spec.count) * size_t(spec.lines) * kLineRecordSize, '\0');
  auto* header_bytes = reinterpret_cast<uint8_t*>(headers.data());
  auto* line_bytes = reinterpret_cast<uint8_t*>(text.data());
  for (int32_t n = 1; n <= spec.count; ++n) {
    MessageHeader h = HeaderOf(spec, n);
    PackMessageHeader(h, header_bytes + size_t(n - 1) * kMessageHeaderSize);
    for (int k = 0; k < spec.lines; ++k)
      PackLineRecord("Line " + std::to_string(k + 1) + " of message " + std::to_string(n),
                     line_bytes + size_t(h.TextStart + k) * kLineRecordSize);
    Expect(e, spec, h, level);
  }
  e.to_list = e.to_list.substr(0, kListShown);
  e.from_list = e.from_list.substr(0, kListShown);
  std::string m = "M" + std::to_string(base);
  write(m + ".MES", headers);
  write(m + ".TXT", text);
  write(m + ".LMR", std::string(10 * kLastReadSize, '\0'));
  write(m + ".USR", "Main Board\r\n");
  write("TEXT/TEXT." + std::to_string(base), "Main Board\r\n");
  return e;
}

}  // namespace zun
