// Failed logins per caller address: a node tells the modem bank that a caller gave a
// wrong password too often; after `failures` such calls from one address within
// `window_ms`, that address is refused for `block_ms`. Pure bookkeeping on the
// emulated clock; the table forgets an address once nothing of it counts any more,
// at a constant cost per event whatever its size.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>

namespace zun {

struct LoginFailures {
  int failures = 3;              // failed logins that block an address; 0: never blocked
  int64_t window_ms = 600000;    // within this time
  int64_t block_ms = 1800000;    // refused for this long
  struct Entry {
    std::deque<int64_t> times;   // the failures within the window, oldest first
    int64_t blocked_until = -1;
  };
  std::unordered_map<std::string, Entry> by_address;
  std::deque<std::pair<int64_t, std::string>> forget_at;  // when an address may be forgotten
};

// A failed login from address: true when it blocks the address from now on.
bool CountLoginFailure(LoginFailures& table, const std::string& address, int64_t now_ms);
// The line a blocked address is told, "" when it may call.
std::string LoginBlockRefusal(LoginFailures& table, const std::string& address, int64_t now_ms);

}  // namespace zun
