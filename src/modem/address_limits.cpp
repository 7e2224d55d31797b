#include "modem/address_limits.h"

#include <arpa/inet.h>

#include <cstring>

namespace zun {

namespace {

constexpr int64_t kMinuteMs = 60000;
// Queue places looked at per admission: more than the one an admission adds, so the
// queue keeps up, and a fixed number, so an admission costs the same at any size.
constexpr int kForgetPerAdmission = 2;

void DropOld(AddressLimits::Entry& e, int64_t now_ms) {
  while (!e.attempts.empty() && now_ms - e.attempts.front() >= kMinuteMs) e.attempts.pop_front();
}

bool Idle(const AddressLimits::Entry& e) { return e.open == 0 && e.refusing == 0 && e.attempts.empty(); }

void Queue(AddressLimits& limits, const std::string& key, AddressLimits::Entry& e, int64_t now_ms) {
  if (e.queued) return;
  e.queued = true;
  limits.forget_queue.emplace_back(now_ms + kMinuteMs, key);
}

// Addresses that have nothing left to count are forgotten, a few at a time.
void Forget(AddressLimits& limits, int64_t now_ms) {
  for (int i = 0; i < kForgetPerAdmission && !limits.forget_queue.empty(); ++i) {
    auto& [due, key] = limits.forget_queue.front();
    if (due > now_ms) return;
    auto it = limits.by_address.find(key);
    if (it != limits.by_address.end()) {
      AddressLimits::Entry& e = it->second;
      e.queued = false;
      DropOld(e, now_ms);
      if (Idle(e)) {
        limits.by_address.erase(it);
      } else if (!e.attempts.empty()) {
        Queue(limits, key, e, now_ms);  // called again within the minute: looked at later
      }
      // Only open calls or refusals left: their end forgets the address.
    }
    limits.forget_queue.pop_front();
  }
}

// An entry whose calls have all ended and whose attempts are a minute old goes now.
void ForgetIfIdle(AddressLimits& limits, std::unordered_map<std::string, AddressLimits::Entry>::iterator it) {
  if (Idle(it->second) && !it->second.queued) limits.by_address.erase(it);
}

std::string V6Prefix(const in6_addr& address, int bits) {
  in6_addr net{};
  for (int i = 0; i < 16; ++i) {
    int keep = bits - i * 8;
    uint8_t mask = keep >= 8 ? 0xFF : keep <= 0 ? 0 : uint8_t(0xFF << (8 - keep));
    net.s6_addr[i] = address.s6_addr[i] & mask;
  }
  char text[INET6_ADDRSTRLEN];
  inet_ntop(AF_INET6, &net, text, sizeof text);
  return std::string(text) + "/" + std::to_string(bits);
}

}  // namespace

std::string AddressKey(const std::string& address, int v6_prefix) {
  in6_addr v6{};
  if (inet_pton(AF_INET6, address.c_str(), &v6) != 1) return address;
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, v6.s6_addr + 12, text, sizeof text);
    return text;
  }
  if (v6_prefix <= 0 || v6_prefix >= 128) return address;
  return V6Prefix(v6, v6_prefix);
}

std::string AdmitAddress(AddressLimits& limits, const std::string& key, int64_t now_ms) {
  Forget(limits, now_ms);
  AddressLimits::Entry& e = limits.by_address[key];
  DropOld(e, now_ms);
  e.attempts.push_back(now_ms);
  // Only whether more than per_minute fall in the window matters: the newest
  // per_minute + 1 tell that, so a flood of attempts costs no memory.
  if (limits.per_minute > 0) {
    while (e.attempts.size() > size_t(limits.per_minute) + 1) e.attempts.pop_front();
  } else {
    e.attempts.clear();
  }
  if (!e.attempts.empty()) Queue(limits, key, e, now_ms);
  if (limits.per_minute > 0 && int(e.attempts.size()) > limits.per_minute)
    return "Too many calls from your address in the last minute. Please call again later.";
  if (limits.per_address > 0 && e.open >= limits.per_address)
    return "Too many calls from your address at once. Please hang up one first.";
  ++e.open;
  return "";
}

void ReleaseAddress(AddressLimits& limits, const std::string& key) {
  auto it = limits.by_address.find(key);
  if (it == limits.by_address.end()) return;
  if (it->second.open > 0) --it->second.open;
  ForgetIfIdle(limits, it);
}

int RefusalsPending(const AddressLimits& limits, const std::string& key) {
  auto it = limits.by_address.find(key);
  return it == limits.by_address.end() ? 0 : it->second.refusing;
}

void RefusalStarted(AddressLimits& limits, const std::string& key) { ++limits.by_address[key].refusing; }

void RefusalEnded(AddressLimits& limits, const std::string& key) {
  auto it = limits.by_address.find(key);
  if (it == limits.by_address.end()) return;
  if (it->second.refusing > 0) --it->second.refusing;
  ForgetIfIdle(limits, it);
}

}  // namespace zun
