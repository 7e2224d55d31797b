#include "shared/clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace zun {
namespace {

using Steady = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

struct ClockSetup {
  Steady::time_point real_start;
  double start_wall_seconds;  // local wall time at start, as seconds of a UTC calendar
  double rate;
};

// Seconds of the calendar at midnight of a date (the calendar has no time zone).
double CalendarSeconds(int year, int month, int day) {
  using namespace std::chrono;
  sys_days days{std::chrono::year{year} / std::chrono::month{unsigned(month)} / std::chrono::day{unsigned(day)}};
  return double(duration_cast<seconds>(days.time_since_epoch()).count());
}

// Parses YYYY-MM-DDTHH:MM:SS into seconds of the calendar; false when malformed.
bool ParseClock(const char* text, double* seconds) {
  int year, month, day, hour, minute, second;
  if (std::sscanf(text, "%4d-%2d-%2dT%2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second) != 6)
    return false;
  *seconds = CalendarSeconds(year, month, day) + hour * 3600.0 + minute * 60.0 + second;
  return true;
}

// The host's local time now, on the same calendar, so one breakdown serves both.
double LocalWallSeconds() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  static std::mutex guard;  // std::localtime shares one result among threads
  {
    std::lock_guard<std::mutex> hold(guard);
    local = *std::localtime(&t);
  }
  double frac = Seconds(now.time_since_epoch()).count() - double(t);
  return CalendarSeconds(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + local.tm_hour * 3600.0 +
         local.tm_min * 60.0 + local.tm_sec + frac;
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
    if (!c || !ParseClock(c, &start)) start = LocalWallSeconds();
    s.start_wall_seconds = start;
    return s;
  }();
  return setup;
}

double EmulatedSecondsSinceStart() {
  const ClockSetup& s = Setup();
  return Seconds(Steady::now() - s.real_start).count() * s.rate;
}

}  // namespace

DosDateTime GetDosDateTime() {
  using namespace std::chrono;
  double wall = Setup().start_wall_seconds + EmulatedSecondsSinceStart();
  int64_t whole = int64_t(wall);
  if (double(whole) > wall) --whole;  // before 1970: floor, not toward zero
  sys_seconds at{seconds{whole}};
  sys_days date = floor<days>(at);
  year_month_day ymd{date};
  hh_mm_ss<seconds> time{at - date};
  DosDateTime d;
  d.year = int(ymd.year());
  d.month = int(unsigned(ymd.month()));
  d.day = int(unsigned(ymd.day()));
  d.hour = int(time.hours().count());
  d.minute = int(time.minutes().count());
  d.second = int(time.seconds().count());
  d.hundredths = int((wall - double(whole)) * 100) % 100;
  d.day_of_week = int(weekday{date}.c_encoding());
  return d;
}

int64_t ClockMs() { return int64_t(EmulatedSecondsSinceStart() * 1000.0); }

double ClockRate() { return Setup().rate; }

int64_t RealNowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(Steady::now().time_since_epoch()).count();
}

double RealMsFor(double emulated_ms) {
  if (emulated_ms <= 0) return 0;
  return emulated_ms / Setup().rate;
}

}  // namespace zun
