// File-list search (menu code 33's SearchOneList) over a FILE.<n> of 100,000 entries,
// in process, against grep -i over the same file in the same run: the figure is the
// ratio of the medians. Few lines match, so what is measured is the reading.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_session.h"
#include "files/files.h"

namespace zun {
namespace {

constexpr int kEntries = 100000;
constexpr int kRounds = 7;
constexpr const char* kWanted = "needle";

std::string FileList() {
  std::string list = "0\r\n";  // the level line: open to everyone
  char entry[96];
  for (int k = 0; k < kEntries; ++k) {
    const char* what = k % 10000 == 5000 ? "the NEEDLE you look for" : "shareware of all kinds, v1.0";
    std::snprintf(entry, sizeof entry, "FILE%05d.ZIP %8d 01-02-90 %s\r\n", k, 1000 + k, what);
    list += entry;
  }
  return list;
}

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// grep -i as a program, its output thrown away: what a sysop's shell would do.
double GrepOnce(const std::string& path) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    execlp("grep", "grep", "-i", kWanted, path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return Milliseconds(std::chrono::steady_clock::now() - start);
}

}  // namespace
}  // namespace zun

int main() {
  using namespace zun;
  BenchSession session;
  if (!session.ok()) {
    std::fprintf(stderr, "no bench board\n");
    return 1;
  }
  session.Write("TEXT/FILE.1", FileList());
  const std::string path = session.path() + "/TEXT/FILE.1";
  std::vector<double> search, grep;
  for (int round = 0; round < kRounds; ++round) {
    uint16_t counter = 0;
    auto start = std::chrono::steady_clock::now();
    SearchResult result = SearchOneList(1, kWanted, counter);
    search.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    std::string sent = session.TakeSent();
    if (result != SearchResult::kOk || sent.find("FILE05000.ZIP") == std::string::npos) {
      std::fprintf(stderr, "the search found nothing\n");
      return 1;
    }
    double g = GrepOnce(path);
    if (g < 0) {
      std::fprintf(stderr, "grep failed\n");
      return 1;
    }
    grep.push_back(g);
  }
  double s = Median(search), g = Median(grep);
  std::printf("file-list search, %d entries: node %.2f ms (min %.2f), grep -i %.2f ms (min %.2f), ratio %.2fx\n",
              kEntries, s, *std::min_element(search.begin(), search.end()), g,
              *std::min_element(grep.begin(), grep.end()), s / g);
  return 0;
}
