#include "shared/text.h"

#include <cstdio>
#include <ctime>

namespace zun {

std::string Cut(const std::string& value, size_t max) {
  return value.size() <= max ? value : value.substr(0, max);
}

std::string UpperStr(const std::string& value) {
  std::string out = value;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

char FirstUpper(const std::string& value) { return value.empty() ? 0 : UpperStr(value.substr(0, 1))[0]; }

bool AllDigits(const std::string& value) {
  for (char c : value)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string Columns(const std::string& line, size_t first, size_t width) {
  if (first < 1 || line.size() < first) return "";
  return line.substr(first - 1, width);
}

std::string TrimRight(const std::string& value) {
  size_t end = value.size();
  while (end > 0 && value[end - 1] == ' ') --end;
  return value.substr(0, end);
}

std::string TrimBlanks(const std::string& value) {
  size_t start = 0;
  while (start < value.size() && value[start] == ' ') ++start;
  return TrimRight(value.substr(start));
}

std::string Blanks(int n) {
  if (n < 0) n = 0;
  if (n > 80) n = 80;
  return std::string(size_t(n), ' ');
}

namespace {

// "aa<sep>bb<sep>cc" of three values 0..99 as two digits each; false for any other value
// (those keep printf's form).
bool TwoDigitTriple(int a, int b, int c, char sep, std::string& out) {
  if (a < 0 || b < 0 || c < 0) return false;
  char text[8] = {char('0' + a / 10), char('0' + a % 10), sep, char('0' + b / 10), char('0' + b % 10), sep,
                  char('0' + c / 10), char('0' + c % 10)};
  out.assign(text, sizeof text);
  return true;
}

}  // namespace

std::string FormatDate(int year, int month, int day) {
  std::string out;
  if (TwoDigitTriple(month % 100, day % 100, year % 100, '-', out)) return out;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", month % 100, day % 100, year % 100);
  return buf;
}

long DayNumber(const std::string& date) {
  if (date.size() != 8 || date[2] != '-' || date[5] != '-') return -1;
  bool ok1 = false, ok2 = false, ok3 = false;
  long month = ParseDecimal(date.substr(0, 2), &ok1), day = ParseDecimal(date.substr(3, 2), &ok2),
       year = ParseDecimal(date.substr(6, 2), &ok3);
  if (!ok1 || !ok2 || !ok3 || month < 1 || month > 12 || day < 1 || day > 31) return -1;
  std::tm tm{};
  tm.tm_year = int(year >= 80 ? year : year + 100);
  tm.tm_mon = int(month - 1);
  tm.tm_mday = int(day);
  tm.tm_hour = 12;
  return long(timegm(&tm) / 86400) - 3652;
}

std::string FormatTime(int hour, int minute, int second) {
  std::string out;
  if (TwoDigitTriple(hour % 100, minute % 100, second % 100, ':', out)) return out;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour % 100, minute % 100, second % 100);
  return buf;
}

long ParseDecimal(const std::string& text, bool* ok) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  size_t digits_start = i;
  long value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (value < 100000000L) value = value * 10 + (text[i] - '0');
    ++i;
  }
  bool valid = i > digits_start && i == text.size();
  if (ok) *ok = valid;
  if (!valid) return 0;
  return negative ? -value : value;
}

int HourMinute(const std::string& hhmm) {
  auto part = [&](size_t at) { return int(ParseDecimal(hhmm.size() > at ? hhmm.substr(at, 2) : "")); };
  return part(0) * 60 + part(3);
}

int MinutesBetween(int start_minute, int end_minute) {
  constexpr int kMinutesPerDay = 1440;
  if (end_minute >= start_minute) return end_minute - start_minute;
  return kMinutesPerDay - start_minute + end_minute;
}

}  // namespace zun
