// A caller's QWK packet of 10,000 messages over 20 bases of 500 (every 101st killed,
// every 67th private between two others: 9,780 go in), built from the bases and
// written as its ZIP archive, against reading the same M<n>.MES and M<n>.TXT files
// whole, once each, in the same run. Min, median and max over the rounds; the figure
// is the ratio of the medians.
//   bench_qwk [ROUNDS=7]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_session.h"
#include "big_base.h"
#include "offline/offline.h"

namespace {

using namespace zun;
using Clock = std::chrono::steady_clock;

constexpr int kBases = 20;
constexpr int32_t kPerBase = 500;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Every file read whole, one read each.
double ReadBases(size_t& bytes) {
  Clock::time_point start = Clock::now();
  bytes = 0;
  std::vector<char> buffer;
  for (int b = 0; b < kBases; ++b)
    for (const char* ext : {".MES", ".TXT"}) {
      std::string name = "M" + std::to_string(b) + ext;
      FILE* file = std::fopen(name.c_str(), "rb");
      if (!file) return -1;
      std::fseek(file, 0, SEEK_END);
      buffer.resize(size_t(std::ftell(file)));
      std::fseek(file, 0, SEEK_SET);
      bytes += std::fread(buffer.data(), 1, buffer.size(), file);
      std::fclose(file);
    }
  return MsSince(start);
}

struct Figures {
  std::vector<double> ms;
  void Add(double v) { ms.push_back(v); }
  double Median() {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
  }
  void Print(const char* what) {
    Median();
    std::printf("%-34s min %8.2f ms  median %8.2f ms  max %8.2f ms\n", what, ms.front(), ms[ms.size() / 2],
                ms.back());
  }
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
  if (rounds < 1) rounds = 7;
  BenchSession board;
  if (!board.ok()) return 2;
  PacketFrame frame;
  frame.BbsId = "ZUN";
  frame.BoardName = "Benchmark Board";
  frame.SysopName = "SYSOP";
  frame.CallerName = kBenchCallerName;
  frame.Date = "01-02-2027";
  frame.Time = "22:00:00";
  long expected = 0;
  for (int b = 0; b < kBases; ++b) {
    BigBase spec;
    spec.count = kPerBase;
    spec.caller = kBenchCallerName;
    spec.lines = 4;
    WriteBigBase([&](const std::string& name, const std::string& bytes) { board.Write(name, bytes); }, b, spec, 20);
    frame.Bases.push_back({b, "Base " + std::to_string(b), true});
    for (int32_t n = 1; n <= kPerBase; ++n)
      if (n % spec.killed_every != 0 && n % spec.private_every != 0) ++expected;
  }
  QwkLimits limits{kPerBase, kBases * kPerBase};

  Figures read, build, zip;
  size_t packet_bytes = 0, read_bytes = 0;
  for (int round = 0; round < rounds; ++round) {
    read.Add(ReadBases(read_bytes));
    Clock::time_point start = Clock::now();
    std::vector<BaseWalk> walks;
    int32_t count = 0;
    PacketFiles files = BuildQwkPacket(frame, limits, walks, count);
    build.Add(MsSince(start));
    std::string error;
    if (!WriteZipArchive("ZUN.QWK", files, error)) {
      std::fprintf(stderr, "bench_qwk: %s\n", error.c_str());
      return 1;
    }
    zip.Add(MsSince(start));
    if (count != expected || walks.size() != size_t(kBases)) {
      std::fprintf(stderr, "bench_qwk: %d messages in the packet, expected %ld\n", int(count), expected);
      return 1;
    }
    packet_bytes = files.at("MESSAGES.DAT").size();
  }
  std::printf("QWK packet: %ld of %d messages over %d bases; MESSAGES.DAT %zu bytes; bases %zu bytes\n", expected,
              kBases * kPerBase, kBases, packet_bytes, read_bytes);
  read.Print("reading the bases' files once");
  build.Print("building the packet's files");
  zip.Print("building and writing BBSID.QWK");
  double reference = read.Median();
  std::printf("ratio (packet written / files read): %.1fx; packet built %.1fx\n", zip.Median() / reference,
              build.Median() / reference);
  return 0;
}
