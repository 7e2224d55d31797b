#include "shared/text.h"

#include <gtest/gtest.h>

namespace zun {
namespace {

// The ring alarm and the paging hours read their times through this one routine.
TEST(HourMinute, ReadsTheHourFromColumnsOneTwoAndTheMinuteFromFourFive) {
  struct Case {
    const char* text;
    int minutes;
  } cases[] = {
      {"09:30", 570}, {" 9:30", 570}, {"23:59", 1439}, {"00:00", 0},
      {"9:30", 0},     // columns 1-2 are "9:" and 4-5 are "0": neither is a number
      {"", 0},         {"12", 720},   {"xx:15", 15},  {"12:3", 723},
  };
  for (const auto& c : cases) EXPECT_EQ(HourMinute(c.text), c.minutes) << '"' << c.text << '"';
}

TEST(MinutesBetween, CountsAcrossMidnight) {
  struct Case {
    int start, end, minutes;
  } cases[] = {{1430, 10, 20}, {600, 630, 30}, {600, 600, 0}, {0, 1439, 1439}, {1439, 0, 1}};
  for (const Case& c : cases) EXPECT_EQ(MinutesBetween(c.start, c.end), c.minutes) << c.start << " -> " << c.end;
}

}  // namespace
}  // namespace zun
