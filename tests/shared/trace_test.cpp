// The categories a ZUN_TRACE value turns on.
#include "shared/trace.h"

#include <gtest/gtest.h>

namespace zun {
namespace {

TEST(Trace, CategoriesByName) {
  const unsigned all = kTraceUart | kTraceLine | kTraceModem | kTraceHunt;
  struct Case {
    const char* value;
    unsigned categories;
  } cases[] = {
      {"", 0},
      {"uart", kTraceUart},
      {"line,hunt", kTraceLine | kTraceHunt},
      {"uart,line,modem,hunt", all},
      {"all", all},
      {"modem,nonsense,", kTraceModem},  // unknown names and empty parts are ignored
      {"UART", 0},                       // names are lower case
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTraceCategories(c.value), c.categories) << c.value;
}

TEST(Trace, BytesAreReadableOnOneLine) {
  EXPECT_EQ(TraceBytes(std::string("AT\r\n<\x1b\xff", 7)), "AT<0D><0A><3C><1B><FF>");
}

}  // namespace
}  // namespace zun
