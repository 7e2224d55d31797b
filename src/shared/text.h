// Text helpers shared by zun, useredit and NUMFORGE: fixed-maximum strings
// (longer values are cut, never rejected), case, blanks and date/time forms.
#pragma once
#include <cstddef>
#include <string>

namespace zun {

// The value cut to at most max characters.
std::string Cut(const std::string& value, size_t max);
// Letters a-z turned into A-Z; every other byte unchanged.
std::string UpperStr(const std::string& value);
// The first character upper-cased as UpperStr does; 0 for an empty text.
char FirstUpper(const std::string& value);
// True when every character is a digit 0-9 (so also for an empty text).
bool AllDigits(const std::string& value);
// Columns first..first+width-1 of the line (counted from 1), shorter where the line
// ends, empty when it ends before first: a field of a fixed-column file.
std::string Columns(const std::string& line, size_t first, size_t width);
// The value without trailing blanks.
std::string TrimRight(const std::string& value);
// The value without leading or trailing blanks (a name as typed).
std::string TrimBlanks(const std::string& value);
// n blanks, at most 80.
std::string Blanks(int n);
// MM-DD-YY from a full year, month and day (two digits each, leading zeros).
std::string FormatDate(int year, int month, int day);
// Days since 1 January 1980 of an MM-DD-YY date (years 80-99 in the 1900s, 00-79 in
// the 2000s); -1 for anything else ("no calls").
long DayNumber(const std::string& date);
// HH:MM:SS on the 24-hour clock.
std::string FormatTime(int hour, int minute, int second);
// Reads a decimal number the way the sysop's control files and the command line do:
// optional blanks, optional sign, digits; anything else anywhere makes it 0.
// ok tells whether the text was a valid number.
long ParseDecimal(const std::string& text, bool* ok = nullptr);
// A time of the configuration ("HH:MM") as minutes of the day: the hour from
// characters 1-2, the minute from characters 4-5, a part that is not a number as 0.
int HourMinute(const std::string& hhmm);
// Minutes from one minute of the day to another, across midnight when the end lies
// before the start; 0 when they are equal.
int MinutesBetween(int start_minute, int end_minute);

}  // namespace zun
