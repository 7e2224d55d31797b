// The per-address table under a crowd: the cost of one admission (and its release) of
// the same 1,000 callers while the table also remembers N addresses that called within
// the minute (a scan), against the table of those 1,000 alone in the same run. The
// table should cost the same at any size.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "modem/address_limits.h"

namespace {

std::string Address(int i) {
  return "10." + std::to_string(i >> 16 & 255) + "." + std::to_string(i >> 8 & 255) + "." +
         std::to_string(i & 255);
}

// Microseconds per admission once `crowd` addresses have called within the minute.
double MicrosPerAdmission(int crowd) {
  zun::AddressLimits limits;
  std::vector<std::string> names;
  for (int i = 0; i < crowd; ++i) names.push_back(Address(i));
  int64_t now = 0;
  for (const std::string& a : names) {
    zun::AdmitAddress(limits, a, now);
    zun::ReleaseAddress(limits, a);
    now += 1;  // all within the minute: none may be forgotten yet
  }
  constexpr int kRounds = 5000;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    const std::string& a = names[size_t(i) % 1000];
    zun::AdmitAddress(limits, a, now);
    zun::ReleaseAddress(limits, a);
  }
  std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
  return took.count() / kRounds;
}

}  // namespace

int main() {
  double best_reference = 1e9;
  std::printf("%-10s %14s %10s\n", "addresses", "us/admission", "x 1,000");
  for (int round = 0; round < 3; ++round) best_reference = std::min(best_reference, MicrosPerAdmission(1000));
  for (int crowd : {1000, 4000, 32000, 100000}) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) best = std::min(best, MicrosPerAdmission(crowd));
    std::printf("%-10d %14.3f %10.2f\n", crowd, best, best / best_reference);
  }
  return 0;
}
