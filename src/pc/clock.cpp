#include "pc/clock.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "pc/heartbeat.h"
#include "pc/idle.h"

namespace zun {
namespace {

using Steady = std::chrono::steady_clock;

struct ClockSetup {
  Steady::time_point real_start;
  double start_wall_seconds;  // local wall time at start, as seconds of a UTC calendar
  double rate;
};

// Parses YYYY-MM-DDTHH:MM:SS into seconds of a UTC calendar; false when malformed.
bool ParseClock(const char* text, double* seconds) {
  struct tm tm;
  std::memset(&tm, 0, sizeof tm);
  int n = std::sscanf(text, "%4d-%2d-%2dT%2d:%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                      &tm.tm_hour, &tm.tm_min, &tm.tm_sec);
  if (n != 6) return false;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  *seconds = double(timegm(&tm));
  return true;
}

const ClockSetup& Setup() {
  static const ClockSetup setup = [] {
    ClockSetup s;
    s.real_start = Steady::now();
    s.rate = 1.0;
    if (const char* r = std::getenv("ZUN_CLOCK_RATE")) {
      double v = std::atof(r);
      if (v > 0) s.rate = v;
    }
    double start = 0;
    const char* c = std::getenv("ZUN_CLOCK");
    if (!c || !ParseClock(c, &start)) {
      // Host local time, expressed on the same UTC calendar so one breakdown serves both.
      auto now = std::chrono::system_clock::now();
      time_t t = std::chrono::system_clock::to_time_t(now);
      struct tm local;
      localtime_r(&t, &local);
      double frac = std::chrono::duration<double>(now.time_since_epoch()).count() - double(t);
      start = double(timegm(&local)) + frac;
    }
    s.start_wall_seconds = start;
    return s;
  }();
  return setup;
}

double EmulatedSecondsSinceStart() {
  const ClockSetup& s = Setup();
  double real = std::chrono::duration<double>(Steady::now() - s.real_start).count();
  return real * s.rate;
}

}  // namespace

DosDateTime GetDosDateTime() {
  double wall = Setup().start_wall_seconds + EmulatedSecondsSinceStart();
  time_t whole = time_t(wall);
  struct tm tm;
  gmtime_r(&whole, &tm);
  DosDateTime d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  d.hundredths = int((wall - double(whole)) * 100) % 100;
  d.day_of_week = tm.tm_wday;
  return d;
}

int64_t ClockMs() { return int64_t(EmulatedSecondsSinceStart() * 1000.0); }

double ClockRate() { return Setup().rate; }

double RealMsFor(double emulated_ms) {
  if (emulated_ms <= 0) return 0;
  return emulated_ms / Setup().rate;
}

void DelayMs(int ms) {
  if (ms <= 0) return;
  BeforeWait();
  WaitingHeld waiting;
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(RealMsFor(ms)));
}

}  // namespace zun
