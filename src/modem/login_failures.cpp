#include "modem/login_failures.h"

#include <algorithm>

namespace zun {

namespace {

void DropOld(LoginFailures::Entry& e, int64_t window_ms, int64_t now_ms) {
  while (!e.times.empty() && now_ms - e.times.front() >= window_ms) e.times.pop_front();
}

// Entries whose every reason to be kept has passed go; each failure is looked at
// here once, so the sweep costs nothing that grows with the table.
void Forget(LoginFailures& t, int64_t now_ms) {
  while (!t.forget_at.empty() && t.forget_at.front().first <= now_ms) {
    auto it = t.by_address.find(t.forget_at.front().second);
    t.forget_at.pop_front();
    if (it == t.by_address.end()) continue;
    DropOld(it->second, t.window_ms, now_ms);
    if (it->second.times.empty() && it->second.blocked_until <= now_ms) t.by_address.erase(it);
  }
}

}  // namespace

bool CountLoginFailure(LoginFailures& t, const std::string& address, int64_t now_ms) {
  Forget(t, now_ms);
  if (t.failures <= 0) return false;
  LoginFailures::Entry& e = t.by_address[address];
  DropOld(e, t.window_ms, now_ms);
  e.times.push_back(now_ms);
  // Only whether `failures` fall in the window matters: the newest ones tell that.
  while (e.times.size() > size_t(t.failures)) e.times.pop_front();
  bool blocks = int(e.times.size()) >= t.failures && e.blocked_until <= now_ms;
  if (blocks) {
    e.blocked_until = now_ms + t.block_ms;
    e.times.clear();  // a new block needs as many failures again
  }
  t.forget_at.emplace_back(now_ms + std::max(t.window_ms, t.block_ms), address);
  return blocks;
}

std::string LoginBlockRefusal(LoginFailures& t, const std::string& address, int64_t now_ms) {
  Forget(t, now_ms);
  auto it = t.by_address.find(address);
  if (it == t.by_address.end() || it->second.blocked_until <= now_ms) return "";
  return "Too many failed logins from your address. Please call again later.";
}

}  // namespace zun
