// Limits on one caller address: at most N calls at once and M connection attempts a
// minute. Pure bookkeeping on the emulated clock, so tests move time instead of waiting.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>

namespace zun {

struct AddressLimits {
  int per_address = 2;   // simultaneous calls; 0: no limit
  int per_minute = 10;   // attempts in any 60 s; 0: no limit
  struct Entry {
    int open = 0;                  // connections now
    std::deque<int64_t> attempts;  // times of the attempts within the last minute
  };
  std::map<std::string, Entry> by_address;
};

// A new connection from address at now_ms. Counts it and returns "" when it may go
// on; otherwise the one line the refused caller is told (the connection is then not
// counted as open, but the attempt is).
std::string AdmitAddress(AddressLimits& limits, const std::string& address, int64_t now_ms);
// An admitted connection from address has closed.
void ReleaseAddress(AddressLimits& limits, const std::string& address);

}  // namespace zun
