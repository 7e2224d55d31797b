// Message dates: FTS-0001's "DD Mon YY  HH:MM:SS" (and the SEAdog form some writers use)
// to and from the base's MM-DD-YY and HH:MM:SS.
#include <array>
#include <cstdio>

#include "ftn/ftn.h"
#include "shared/text.h"

namespace zun {
namespace {

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

int MonthNumber(std::string_view name) {
  if (name.size() != 3) return 0;
  for (size_t i = 0; i < kMonths.size(); ++i)
    if (AsciiLower(name[0]) == AsciiLower(kMonths[i][0]) && AsciiLower(name[1]) == kMonths[i][1] &&
        AsciiLower(name[2]) == kMonths[i][2])
      return int(i) + 1;
  return 0;
}

// The words of text split at blanks, at most six (a date has five at the most): their
// count, or 6 for more.
size_t Words(std::string_view text, std::array<std::string_view, 6>& words) {
  size_t count = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    if (end > pos) {
      if (count == words.size()) return count;
      words[count++] = text.substr(pos, end - pos);
    }
    pos = end;
  }
  return count;
}

bool Number(std::string_view digits, int max, int& out) {
  if (digits.empty() || digits.size() > 2) return false;
  out = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return out <= max;
}

bool ClockTime(std::string_view text, int& h, int& m, int& s) {
  s = 0;
  if (text.size() != 5 && text.size() != 8) return false;
  if (!Number(text.substr(0, 2), 23, h) || text[2] != ':' || !Number(text.substr(3, 2), 59, m))
    return false;
  return text.size() == 5 || (text[5] == ':' && Number(text.substr(6, 2), 59, s));
}

}  // namespace

bool ParseFtnDate(std::string_view text, std::string& date, std::string& time) {
  std::array<std::string_view, 6> words;
  size_t count = Words(text, words);
  std::string_view* w = words.data();
  // SEAdog: a weekday first.
  if (count == 5 && w[0].size() == 3 && !(w[0][0] >= '0' && w[0][0] <= '9')) {
    ++w;
    --count;
  }
  if (count != 4) return false;
  int day = 0, year = 0, h = 0, m = 0, s = 0;
  int month = MonthNumber(w[1]);
  if (!Number(w[0], 31, day) || day == 0 || month == 0 || !Number(w[2], 99, year) ||
      !ClockTime(w[3], h, m, s))
    return false;
  date = FormatDate(year, month, day);
  time = FormatTime(h, m, s);
  return true;
}

std::string FormatFtnDate(const std::string& date, const std::string& time) {
  int month = 0, day = 0, year = 0, h = 0, m = 0, s = 0;
  if (date.size() != 8 || !Number(date.substr(0, 2), 12, month) ||
      !Number(date.substr(3, 2), 31, day) || !Number(date.substr(6, 2), 99, year) || month == 0) {
    month = 1;
    day = 1;
    year = 80;
  }
  if (!ClockTime(time.substr(0, 8), h, m, s)) h = m = s = 0;
  char out[32];
  std::snprintf(out, sizeof out, "%02d %s %02d  %02d:%02d:%02d", day, kMonths[size_t(month - 1)],
                year, h, m, s);
  return out;
}

}  // namespace zun
