// The toss of 100,000 messages in 50 areas (100 packets of 1,000 messages, each packet
// spread over every area) into empty bases, against the floor: reading the same
// packet files once and taking them apart into messages. Both are timed in the same
// iteration, so the ratio holds on a busy machine; the goal is a toss within 3 times
// the floor. And a toss of 50 new messages into those full bases (each area's dupe
// index read from its base first), against reading the bases' files once.
//   bench_ftn [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ftn/ftn.h"
#include "shared/board_settings.h"
#include "tools/ftn/tosser.h"

namespace zun {
namespace {

namespace fs = std::filesystem;
constexpr int kAreas = 50;
constexpr int kPackets = 100;
constexpr int kPerPacket = 1000;

std::string Ini() {
  std::string ini = "[ftn]\naddresses = 21:1/999\nbad_base = 99\nnetmail_base = 98\n"
                    "[uplink hub]\naddress = 21:1/100\npacket_password = PKT\n";
  for (int a = 1; a <= kAreas; ++a)
    ini += "[area AREA" + std::to_string(a) + "]\nbase = " + std::to_string(a) + "\nuplinks = hub\n";
  return ini;
}

std::string PacketBytes(int p, int count = kPerPacket) {
  Packet packet;
  ParseFtnAddress("21:1/100", packet.header.orig);
  ParseFtnAddress("21:1/999", packet.header.dest);
  packet.header.password = "PKT";
  for (int k = 0; k < count; ++k) {
    int serial = p * kPerPacket + k;
    PackedMessage m;
    m.orig_net = 1, m.orig_node = 100, m.dest_net = 1, m.dest_node = 999;
    m.date_time = "02 Jan 27  21:00:00";
    m.to = "All";
    m.from = "Some Author";
    m.subject = "Message " + std::to_string(serial);
    m.text = "AREA:AREA" + std::to_string(serial % kAreas + 1) + "\r\x01MSGID: 21:1/100 " + std::to_string(serial) +
             "\r\x01" "CHRS: CP437 2\r\x01PID: bench\rA first line of text, of an ordinary length, as people write.\r"
             "A second line, with box drawing \xC9\xCD\xBB and accents \x82\x8A.\rAnd a third one to end it.\r"
             "--- bench\r * Origin: The hub (21:1/100)\rSEEN-BY: 1/100 999\r\x01PATH: 1/100\r";
    packet.messages.push_back(std::move(m));
  }
  return WritePacket(packet);
}

struct Board {
  std::string dir;
  std::vector<std::string> packets;
  FtnConfig config;
  Board() {
    char tmpl[] = "/tmp/zun_bench_ftn_XXXXXX";
    dir = mkdtemp(tmpl);
    if (chdir(dir.c_str()) != 0) std::abort();
    for (int p = 0; p < kPackets; ++p) packets.push_back(PacketBytes(p));
    Settings settings;
    std::string error;
    if (!ParseSettings(Ini(), "BOARD.INI", settings, error) || !ReadFtnConfig(settings, config, error)) std::abort();
  }
  ~Board() { fs::remove_all(dir); }
  void Fresh() {
    for (int b : {98, 99}) MakeBase(b);
    for (int a = 1; a <= kAreas; ++a) MakeBase(a);
    fs::remove_all(config.inbound);
    fs::create_directories(config.inbound);
    for (size_t p = 0; p < packets.size(); ++p)
      std::ofstream(config.inbound + "/" + std::to_string(1000 + p) + ".pkt", std::ios::binary) << packets[p];
  }
  static void MakeBase(int n) {
    std::string m = "M" + std::to_string(n);
    std::ofstream(m + ".MES");
    std::ofstream(m + ".TXT");
    std::ofstream(m + ".USR") << "Base\r\n";
  }
};

// The floor: every packet file read and taken apart into messages once.
long ReadOnce(const FtnConfig& config) {
  long messages = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(config.inbound)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    Packet packet;
    std::string error;
    ReadPacket(s.str(), packet, error);
    for (const PackedMessage& m : packet.messages) messages += long(!ParseMessageBody(m.text).area.empty());
  }
  return messages;
}

// One round: the reference timed, then the toss; both times added up, what the toss
// stored given back.
template <class Reference>
long TossAgainst(benchmark::State& state, const FtnConfig& config, Reference reference, double& reference_s,
                 double& toss_s) {
  auto t0 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(reference());
  auto t1 = std::chrono::steady_clock::now();
  TossFigures f;
  if (!Toss(config, f)) state.SkipWithError("the toss failed");
  auto t2 = std::chrono::steady_clock::now();
  reference_s += std::chrono::duration<double>(t1 - t0).count();
  toss_s += std::chrono::duration<double>(t2 - t1).count();
  return f.messages;
}

void BM_Toss100kIn50Areas(benchmark::State& state) {
  Board board;
  double read_s = 0, toss_s = 0;
  long stored = 0;
  for (auto _ : state) {
    state.PauseTiming();
    board.Fresh();
    state.ResumeTiming();
    stored = TossAgainst(state, board.config, [&] { return ReadOnce(board.config); }, read_s, toss_s);
  }
  if (stored != long(kPackets) * kPerPacket) state.SkipWithError("not every message was stored");
  state.counters["messages_per_s"] = double(stored) * double(state.iterations()) / toss_s;
  state.counters["read_once_s"] = read_s / double(state.iterations());
  state.counters["toss_s"] = toss_s / double(state.iterations());
  state.counters["toss_over_read"] = toss_s / read_s;
}
BENCHMARK(BM_Toss100kIn50Areas)->Unit(benchmark::kSecond)->Iterations(2);

// Every base file read once: what loading the areas' indexes cannot do with less.
long ReadBasesOnce() {
  long bytes = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(".")) {
    std::string name = e.path().filename().string();
    if (!e.is_regular_file() || name[0] != 'M' || (!name.ends_with(".MES") && !name.ends_with(".TXT"))) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    bytes += long(s.str().size());
  }
  return bytes;
}

void BM_Toss50IntoFullBases(benchmark::State& state) {
  Board board;
  const std::string few = PacketBytes(kPackets, kAreas);
  double read_s = 0, toss_s = 0;
  long stored = 0;
  for (auto _ : state) {
    state.PauseTiming();
    board.Fresh();
    TossFigures fill;
    if (!Toss(board.config, fill)) state.SkipWithError("the toss failed");
    std::ofstream(board.config.inbound + "/2000.pkt", std::ios::binary) << few;
    state.ResumeTiming();
    stored = TossAgainst(state, board.config, ReadBasesOnce, read_s, toss_s);
  }
  if (stored != kAreas) state.SkipWithError("not every message was stored");
  state.counters["read_bases_s"] = read_s / double(state.iterations());
  state.counters["toss_s"] = toss_s / double(state.iterations());
  state.counters["toss_over_read"] = toss_s / read_s;
}
BENCHMARK(BM_Toss50IntoFullBases)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
}  // namespace zun

BENCHMARK_MAIN();
