// The modem bank at scale: a bank of LINES lines, a caller on each typing at a
// person's pace (RATE keys a second, each key sent once the echo of the one before
// has come), against one line with one caller in the same run. Each line's UART end
// echoes every data frame back at once, so what is measured is zunmodem: its CPU (read
// from the kernel's scheduler figures for its threads) per key and as a share of one
// core, and the echo time of each key as the caller sees it (p50, p99). Rounds
// alternate between the two banks; the figures are min/median/max over the rounds.
// Then zunmodem's memory with that bank: resident, private and shared pages, and the
// largest mappings.
//   bench_modem_scale [LINES=1000] [ROUNDS=5] [SECONDS=4] [RATE=7]
// The reference line's caller types at 50 keys a second (still one key at a time, far
// apart), so its p99 rests on enough keys.
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness/modem_harness.h"

namespace zun {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Enough descriptors for the bench's own ends of every line and caller.
void RaiseOwnLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// CPU time of every thread of a process, in nanoseconds (the scheduler's own count).
int64_t ProcessCpuNs(int pid) {
  int64_t total = 0;
  std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(dir.c_str());
  if (!d) return -1;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(dir + "/" + e->d_name + "/schedstat");
    int64_t ns = 0;
    if (in >> ns) total += ns;
  }
  closedir(d);
  return total;
}

struct Bank {
  int lines = 0;
  ModemDaemon daemon;
  std::vector<std::unique_ptr<UartPeer>> uarts;
  std::vector<std::unique_ptr<TcpCaller>> callers;
};

// Every line auto-answers; a caller on each, all connected.
bool SetUp(Bank& bank, int lines) {
  bank.lines = lines;
  bank.daemon.dir = TempDir();
  // Callers say nothing until every call is set up: they are not let go as silent meanwhile.
  std::vector<std::string> args{"--raw", "0", "--connections", "0", "--negotiation-wait", "3600"};
  for (int i = 0; i < lines; ++i) {
    args.push_back("--line");
    args.push_back(bank.daemon.Path("l" + std::to_string(i)));
  }
  // Rings and answers at 20 times their pace, so a thousand calls are set up quickly.
  if (!bank.daemon.Start(args, 20)) {
    std::fprintf(stderr, "zunmodem did not start:\n%s\n", bank.daemon.Log().c_str());
    return false;
  }
  for (int i = 0; i < lines; ++i) {
    auto uart = std::make_unique<UartPeer>();
    if (!uart->Connect(bank.daemon.Path("l" + std::to_string(i))) || !uart->Command("ATE0S0=1")) {
      std::fprintf(stderr, "line %d did not answer its commands\n", i);
      return false;
    }
    bank.uarts.push_back(std::move(uart));
  }
  for (int i = 0; i < lines; ++i) {
    auto caller = std::make_unique<TcpCaller>();
    if (!caller->Connect(bank.daemon.raw_port) || !bank.uarts[size_t(i)]->WaitFor("CONNECT", 10000)) {
      std::fprintf(stderr, "call %d was not answered\n%s\n", i, bank.daemon.Log().c_str());
      return false;
    }
    bank.callers.push_back(std::move(caller));
  }
  for (auto& u : bank.uarts) u->Drain(0);
  return true;
}

// The UART ends: every data frame straight back.
class EchoLines {
 public:
  explicit EchoLines(Bank& bank) : bank_(bank) {
    epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
    for (size_t i = 0; i < bank.uarts.size(); ++i) {
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.u64 = i;
      epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, bank.uarts[i]->client.fd, &ev);
    }
    thread_ = std::thread([this] { Run(); });
  }
  ~EchoLines() {
    stop_ = true;
    thread_.join();
    close(epoll_fd_);
  }

 private:
  void Run() {
    std::vector<epoll_event> ready(256);
    std::vector<LineEvent> events;
    while (!stop_) {
      int n = epoll_wait(epoll_fd_, ready.data(), int(ready.size()), 50);
      for (int i = 0; i < n; ++i) {
        UartPeer& uart = *bank_.uarts[ready[size_t(i)].data.u64];
        events.clear();
        if (LineReceive(uart.client, events, 0) == LineReceiveResult::kClosed) {
          epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, uart.client.fd, nullptr);
          continue;
        }
        for (const LineEvent& e : events)
          if (e.kind == LineEventKind::kData) uart.Send(e.data);
      }
    }
  }
  Bank& bank_;
  int epoll_fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Round {
  double keys_per_second = 0;
  double cpu_share = 0;  // of one core
  double us_per_key = 0;
  double p50_ms = 0, p99_ms = 0;
  int lost = 0;  // keys whose echo never came
};

// Every caller types for the given time: a key at its own random phase every
// 1/rate seconds, and never before the echo of the one before.
Round Type(Bank& bank, double rate, double seconds) {
  const size_t n = bank.callers.size();
  int ep = epoll_create1(EPOLL_CLOEXEC);
  for (size_t i = 0; i < n; ++i) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = i;
    epoll_ctl(ep, EPOLL_CTL_ADD, bank.callers[i]->fd(), &ev);
  }
  const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
  std::mt19937 random(42);
  std::uniform_real_distribution<double> phase(0, 1);
  using Due = std::pair<Clock::time_point, size_t>;
  std::priority_queue<Due, std::vector<Due>, std::greater<Due>> due;
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (size_t i = 0; i < n; ++i)
    due.push({start + std::chrono::duration_cast<Clock::duration>(interval * phase(random)), i});
  std::vector<Clock::time_point> sent(n);
  std::vector<bool> waiting(n, false);
  std::vector<double> echoes;
  std::vector<epoll_event> ready(256);
  const int64_t cpu_before = ProcessCpuNs(bank.daemon.pid);
  for (;;) {
    auto now = Clock::now();
    while (!due.empty() && due.top().first <= now && now < end) {
      size_t i = due.top().second;
      due.pop();
      char key = 'x';
      send(bank.callers[i]->fd(), &key, 1, MSG_NOSIGNAL);
      sent[i] = now;
      waiting[i] = true;
    }
    bool any_waiting = std::find(waiting.begin(), waiting.end(), true) != waiting.end();
    if (now >= end && (!any_waiting || now >= end + std::chrono::seconds(2))) break;
    int timeout = 5;
    if (!due.empty() && now < end) timeout = std::clamp(int(Ms(due.top().first - now)), 0, 5);
    int got = epoll_wait(ep, ready.data(), int(ready.size()), timeout);
    now = Clock::now();
    for (int k = 0; k < got; ++k) {
      size_t i = ready[size_t(k)].data.u64;
      char buf[256];
      ssize_t r = recv(bank.callers[i]->fd(), buf, sizeof buf, MSG_DONTWAIT);
      if (r <= 0 || !waiting[i]) continue;
      waiting[i] = false;
      echoes.push_back(Ms(now - sent[i]));
      due.push({std::max(sent[i] + interval, now), i});
    }
  }
  const auto stopped = Clock::now();
  const int64_t cpu_after = ProcessCpuNs(bank.daemon.pid);
  close(ep);
  Round r;
  r.lost = int(std::count(waiting.begin(), waiting.end(), true));
  double wall_s = std::chrono::duration<double>(stopped - start).count();
  r.keys_per_second = double(echoes.size()) / wall_s;
  r.cpu_share = double(cpu_after - cpu_before) / 1e9 / wall_s;
  r.us_per_key = echoes.empty() ? 0 : double(cpu_after - cpu_before) / 1e3 / double(echoes.size());
  std::sort(echoes.begin(), echoes.end());
  if (!echoes.empty()) {
    r.p50_ms = echoes[echoes.size() / 2];
    r.p99_ms = echoes[std::min(echoes.size() - 1, echoes.size() * 99 / 100)];
  }
  return r;
}

struct Spread {
  double min = 0, median = 0, max = 0;
};
template <typename F>
Spread Over(const std::vector<Round>& rounds, F field) {
  std::vector<double> v;
  for (const Round& r : rounds) v.push_back(field(r));
  std::sort(v.begin(), v.end());
  if (v.empty()) return {};
  return Spread{v.front(), v[v.size() / 2], v.back()};
}
std::string Show(const Spread& s, const char* format) {
  char buf[128];
  std::string out;
  for (double x : {s.min, s.median, s.max}) {
    std::snprintf(buf, sizeof buf, format, x);
    out += (out.empty() ? "" : "/") + std::string(buf);
  }
  return out;
}

// zunmodem's memory: resident in all, private, shared, and the mappings holding most.
void ShowMemory(int pid, int lines) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::map<std::string, long> kb;
  for (std::string key; rollup >> key;) {
    long value = 0;
    std::string unit;
    if (!key.empty() && key.back() == ':' && rollup >> value >> unit) kb[key.substr(0, key.size() - 1)] = value;
    else rollup.ignore(1 << 20, '\n');
  }
  long priv = kb["Private_Clean"] + kb["Private_Dirty"], shared = kb["Shared_Clean"] + kb["Shared_Dirty"];
  std::printf("  memory at %d lines with callers: RSS %.1f MB (private %.1f, shared %.1f), PSS %.1f MB\n", lines,
              double(kb["Rss"]) / 1024, double(priv) / 1024, double(shared) / 1024, double(kb["Pss"]) / 1024);
  // Resident kB by what is mapped (a library, the heap, the stack).
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::map<std::string, long> by_name;
  std::string line, name;
  while (std::getline(smaps, line)) {
    if (line.empty()) continue;
    if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 16 && line.find(':') > 16) {
      std::istringstream in(line);
      std::string range, perms, offset, dev, inode;
      in >> range >> perms >> offset >> dev >> inode;
      std::getline(in, name);
      name.erase(0, name.find_first_not_of(' '));
      if (name.empty()) name = "[anonymous]";
      size_t slash = name.rfind('/');
      if (slash != std::string::npos) name = name.substr(slash + 1);
    } else if (line.compare(0, 4, "Rss:") == 0) {
      by_name[name] += std::atol(line.c_str() + 4);
    }
  }
  std::vector<std::pair<long, std::string>> sorted;
  for (auto& [n, k] : by_name) sorted.push_back({k, n});
  std::sort(sorted.rbegin(), sorted.rend());
  std::printf("  resident by mapping:");
  for (size_t i = 0; i < sorted.size() && i < 8; ++i)
    std::printf("%s %s %.1f MB", i ? "," : "", sorted[i].second.c_str(), double(sorted[i].first) / 1024);
  std::printf("\n");
}

}  // namespace
}  // namespace zun

int main(int argc, char** argv) {
  using namespace zun;
  int lines = argc > 1 ? std::atoi(argv[1]) : 1000;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  double seconds = argc > 3 ? std::atof(argv[3]) : 4;
  double rate = argc > 4 ? std::atof(argv[4]) : 7;
  constexpr double kReferenceRate = 50;
  RaiseOwnLimit();
  Bank one, many;
  if (!SetUp(one, 1) || !SetUp(many, lines)) return 1;
  std::vector<Round> ones, manys;
  {
    EchoLines echo_one(one), echo_many(many);
    for (int r = 0; r < rounds; ++r) {
      ones.push_back(Type(one, kReferenceRate, seconds));
      manys.push_back(Type(many, rate, seconds));
    }
  }
  std::printf("zunmodem, a caller on each line typing (min/median/max over %d rounds of %.0f s)\n", rounds, seconds);
  std::printf("  %-22s %12s %20s %22s %20s %20s %6s\n", "", "keys/s", "zunmodem % of a core", "zunmodem us per key",
              "echo p50 ms", "echo p99 ms", "lost");
  auto show = [&](const char* name, const std::vector<Round>& v) {
    int lost = 0;
    for (const Round& r : v) lost += r.lost;
    std::printf("  %-22s %12s %20s %22s %20s %20s %6d\n", name,
                Show(Over(v, [](const Round& r) { return r.keys_per_second; }), "%.0f").c_str(),
                Show(Over(v, [](const Round& r) { return r.cpu_share * 100; }), "%.1f").c_str(),
                Show(Over(v, [](const Round& r) { return r.us_per_key; }), "%.1f").c_str(),
                Show(Over(v, [](const Round& r) { return r.p50_ms; }), "%.3f").c_str(),
                Show(Over(v, [](const Round& r) { return r.p99_ms; }), "%.3f").c_str(), lost);
  };
  char label[64];
  std::snprintf(label, sizeof label, "1 line, %.0f keys/s", kReferenceRate);
  show(label, ones);
  std::snprintf(label, sizeof label, "%d lines, %.0f keys/s each", lines, rate);
  show(label, manys);
  std::vector<double> p99_ratio, key_ratio;
  for (size_t i = 0; i < ones.size(); ++i) {
    if (ones[i].p99_ms > 0) p99_ratio.push_back(manys[i].p99_ms / ones[i].p99_ms);
    if (ones[i].us_per_key > 0) key_ratio.push_back(manys[i].us_per_key / ones[i].us_per_key);
  }
  std::sort(p99_ratio.begin(), p99_ratio.end());
  std::sort(key_ratio.begin(), key_ratio.end());
  if (!p99_ratio.empty())
    std::printf("  echo p99 at %d lines / at 1 line: %.2fx (median of the rounds; goal at most 2x)\n", lines,
                p99_ratio[p99_ratio.size() / 2]);
  if (!key_ratio.empty())
    std::printf("  zunmodem per key at %d lines / at 1 line: %.2fx (median of the rounds)\n", lines,
                key_ratio[key_ratio.size() / 2]);
  ShowMemory(many.daemon.pid, lines);
  return 0;
}
