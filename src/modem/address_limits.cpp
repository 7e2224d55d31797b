#include "modem/address_limits.h"

#include <iterator>

namespace zun {

namespace {

constexpr int64_t kMinuteMs = 60000;

void Forget(AddressLimits& limits, int64_t now_ms) {
  for (auto it = limits.by_address.begin(); it != limits.by_address.end();) {
    auto& e = it->second;
    while (!e.attempts.empty() && now_ms - e.attempts.front() >= kMinuteMs) e.attempts.pop_front();
    it = e.open == 0 && e.attempts.empty() ? limits.by_address.erase(it) : std::next(it);
  }
}

}  // namespace

std::string AdmitAddress(AddressLimits& limits, const std::string& address, int64_t now_ms) {
  // Addresses that have nothing left to count are forgotten, so the table stays small.
  if (limits.by_address.size() > 1024) Forget(limits, now_ms);
  AddressLimits::Entry& e = limits.by_address[address];
  while (!e.attempts.empty() && now_ms - e.attempts.front() >= kMinuteMs) e.attempts.pop_front();
  e.attempts.push_back(now_ms);
  // Only whether more than per_minute fall in the window matters: the newest
  // per_minute + 1 tell that, so a flood of attempts costs no memory.
  if (limits.per_minute > 0) {
    while (e.attempts.size() > size_t(limits.per_minute) + 1) e.attempts.pop_front();
  } else {
    e.attempts.clear();
  }
  if (limits.per_minute > 0 && int(e.attempts.size()) > limits.per_minute)
    return "Too many calls from your address in the last minute. Please call again later.";
  if (limits.per_address > 0 && e.open >= limits.per_address)
    return "Too many calls from your address at once. Please hang up one first.";
  ++e.open;
  return "";
}

void ReleaseAddress(AddressLimits& limits, const std::string& address) {
  auto it = limits.by_address.find(address);
  if (it == limits.by_address.end()) return;
  if (it->second.open > 0) --it->second.open;
}

}  // namespace zun
