// FindUser over a Users.Idx of 9,999 lines: a name on line 9,990 and a name on no line
// (the whole index read). Wall time per call.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_boards.h"
#include "bench_session.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr int kIndexLines = 9999;
constexpr int kWantedLine = 9990;
constexpr const char* kNobody = "NOBODY ATALL";

// Distinct names of ordinary length: 16 first names times 625 made-up surnames. No
// first name ends another, so no name is found inside another's line.
std::string NameOf(int k) {
  static const char* const kFirst[] = {"JOHN", "MARY", "PETER", "LUCY", "KARL", "SARA", "TOM", "ELLEN",
                                       "FRANK", "GRETA", "HUGO", "IRIS", "OSCAR", "VERA", "WALTER", "ZOE"};
  static const char* const kSyllable[] = {"BAR", "CON", "DEL", "FAR", "GIL", "HAM", "KEN", "LOR", "MAR",
                                          "NOR", "PEL", "QUI", "RAN", "SEL", "TOR", "VAL", "WIN", "YAR",
                                          "BEL", "COR", "DAN", "FEN", "GOR", "HOL", "KIL"};
  int first = k % 16, rest = k / 16;
  return std::string(kFirst[first]) + " " + kSyllable[rest % 25] + kSyllable[(rest / 25) % 25] + "SON";
}

std::string IndexLine(int number, const std::string& name) {
  std::string line = std::to_string(number);
  return line + std::string(10 - line.size(), ' ') + name + "\r\n";
}

void BM_FindUserNearTheEnd(benchmark::State& state) {
  std::string name = NameOf(kWantedLine);
  for (auto _ : state) {
    int found = FindUser(name);
    if (found != kWantedLine) {
      state.SkipWithError(("found record " + std::to_string(found)).c_str());
      break;
    }
  }
  state.counters["lines"] = kWantedLine;
}

void BM_FindUserNotFound(benchmark::State& state) {
  for (auto _ : state) {
    if (FindUser(kNobody) != 0) {
      state.SkipWithError("an absent name was found");
      break;
    }
  }
  state.counters["lines"] = kIndexLines;
}

BENCHMARK(BM_FindUserNearTheEnd)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FindUserNotFound)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

bool SetUpUserIndex(BenchSession& board) {
  std::string index;
  for (int k = 1; k <= kIndexLines; ++k) index += IndexLine(k, NameOf(k));
  board.Write("Users.Idx", index);
  // Names in lower case are found too (FindUser upper-cases).
  return FindUser("mary barbarson") == 1;
}

}  // namespace zun
