// Limits on one caller address: at most N calls at once and M connection attempts a
// minute, and a cap on the refusals being told to it at once. Pure bookkeeping on the
// emulated clock, so tests move time instead of waiting.
//
// Addresses are counted as the host they stand for: an IPv4-mapped IPv6 address
// (::ffff:10.0.0.1) as its IPv4 address, an IPv6 address by its network prefix (a /64
// by default: one site hands its hosts as many addresses as it likes).
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

namespace zun {

struct AddressLimits {
  int per_address = 2;   // simultaneous calls; 0: no limit
  int per_minute = 10;   // attempts in any 60 s; 0: no limit
  int v6_prefix = 64;    // IPv6 addresses sharing this many leading bits count as one
  struct Entry {
    int open = 0;                  // admitted connections now
    int refusing = 0;              // refused connections still being told why
    std::deque<int64_t> attempts;  // times of the attempts within the last minute
    bool queued = false;           // it has a place in the forget queue
  };
  std::unordered_map<std::string, Entry> by_address;
  // Addresses to look at again once their last attempt is a minute old, oldest first;
  // each address has at most one place, so the queue is never longer than the table.
  std::deque<std::pair<int64_t, std::string>> forget_queue;
};

// The key an address is counted under: "10.0.0.1" for "::ffff:10.0.0.1", the prefix
// of an IPv6 address ("2001:db8:1:2::/64"); anything else as it is.
std::string AddressKey(const std::string& address, int v6_prefix);

// A new connection from key (see AddressKey) at now_ms. Counts it and returns "" when
// it may go on; otherwise the one line the refused caller is told (the connection is
// then not counted as open, but the attempt is).
std::string AdmitAddress(AddressLimits& limits, const std::string& key, int64_t now_ms);
// An admitted connection from key has closed.
void ReleaseAddress(AddressLimits& limits, const std::string& key);

// Refusals being told to key: how many, one more, one fewer.
int RefusalsPending(const AddressLimits& limits, const std::string& key);
void RefusalStarted(AddressLimits& limits, const std::string& key);
void RefusalEnded(AddressLimits& limits, const std::string& key);

}  // namespace zun
