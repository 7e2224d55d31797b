// The new-mail summary and the read prompt's Y scan as the base grows (30,000, 100,000
// and 300,000 messages), in process with the caller on the in-process line, each
// against its reference in the same run: for the summary a walk of the same headers
// (M0.MES read whole and every header unpacked), for the scan reading M0.MES and
// M0.TXT whole. The caller's LastRead is 0, so both walk the whole base. Median of
// the rounds; the figures are the ratios.
//   bench_scan_scale [ROUNDS=5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_session.h"
#include "big_base.h"
#include "messages/message_base.h"
#include "messages/messages.h"
#include "node/current_user.h"
#include "scan_caller.h"

namespace {

using namespace zun;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string ReadWhole(const char* name) {
  std::string bytes;
  FILE* file = std::fopen(name, "rb");
  if (!file) return bytes;
  std::fseek(file, 0, SEEK_END);
  bytes.resize(size_t(std::ftell(file)));
  std::fseek(file, 0, SEEK_SET);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  return bytes;
}

// The summary's reference: every header of the file unpacked once.
double WalkHeaders(long& walked) {
  Clock::time_point start = Clock::now();
  std::string bytes = ReadWhole("M0.MES");
  walked = 0;
  for (size_t at = 0; at + kMessageHeaderSize <= bytes.size(); at += kMessageHeaderSize) {
    MessageHeader h = UnpackMessageHeader(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
    walked += h.Status != kStatusKilled;
  }
  return MsSince(start);
}

double ReadFiles() {
  Clock::time_point start = Clock::now();
  size_t total = ReadWhole("M0.MES").size() + ReadWhole("M0.TXT").size();
  double ms = MsSince(start);
  return total ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  if (rounds < 1) rounds = 5;
  auto board = std::make_unique<BenchSession>();
  if (!board->ok()) return 2;
  std::printf("%9s  %10s %10s %7s   %10s %10s %7s\n", "messages", "summary", "walk", "ratio", "Y scan", "files",
              "ratio");
  for (int32_t size : {30000, 100000, 300000}) {
    BigBase spec;
    spec.count = size;
    spec.to_caller = {size / 7, size / 3, size / 2, size - 10};
    spec.from_caller = {size / 5, size / 4};
    ExpectedMail expected =
        WriteBigBase([&](const std::string& name, const std::string& bytes) { board->Write(name, bytes); }, 0, spec,
                     CurrentUser.SecLevel);
    CurrentBaseNumber = 0;
    CurrentBaseName = ReadBaseDescriptor(0);
    LoadConferenceList();
    std::vector<double> summary, walk, scan, files;
    for (int round = 0; round < rounds; ++round) {
      long walked = 0;
      walk.push_back(WalkHeaders(walked));
      WriteLastRead(0, 0);
      board->TakeSent();
      Clock::time_point start = Clock::now();
      MailSummary(0);
      ComDrainOutput();
      summary.push_back(MsSince(start));
      std::string said = board->TakeSent();
      if (said.find("P97? " + std::to_string(expected.count)) == std::string::npos) {
        std::fprintf(stderr, "bench_scan_scale: wrong summary at %d: %s\n", size, said.substr(0, 300).c_str());
        return 1;
      }

      files.push_back(ReadFiles());
      WriteLastRead(0, 0);
      auto caller = std::make_unique<ScanCaller>(board->peer());
      start = Clock::now();
      ReadMessages();
      std::string sent = caller->Finish();
      scan.push_back(MsSince(start));
      if (ReadLastRead(0) != size || sent.find("Quit: ") == std::string::npos) {
        std::fprintf(stderr, "bench_scan_scale: the scan of %d did not reach the end\n", size);
        return 1;
      }
      board->peer().TakeTransmitted();
    }
    double s = Median(summary), w = Median(walk), y = Median(scan), f = Median(files);
    std::fflush(stdout);
    std::printf("%9d  %8.2fms %8.2fms %6.1fx   %8.2fms %8.2fms %6.1fx\n", size, s, w, s / w, y, f, y / f);
  }
  return 0;
}
