#include <gtest/gtest.h>

#include "node/command_line.h"

namespace zun {
namespace {

struct Case {
  std::vector<std::string> params;
  int number;
  std::string suffix, tail, log;
  bool local_only, drain_skip;
};

TEST(CommandLine, Table) {
  const Case cases[] = {
      {{}, 1, "1", "", "AUDIT1.TXT", false, false},
      {{"2", "/mu", "/g"}, 2, "2", "2 /MU /G ", "AUDIT2.TXT", false, false},
      // "/L" first: node 1, local-only, drain returns at once; the log cannot be
      // named "AUDIT/L.TXT", so the suffix names it.
      {{"/L"}, 1, "1", "/L ", "AUDIT1.TXT", true, true},
      {{"0"}, 1, "1", "0 ", "AUDIT0.TXT", false, false},
      {{"02"}, 2, "02", "02 ", "AUDIT02.TXT", false, false},
      {{"1000"}, 1000, "100", "1000 ", "AUDIT1000.TXT", false, false},
      // "/L" third: local-only, but the drain rule looks at the first two only.
      {{"3", "x", "/l"}, 3, "3", "3 X /L ", "AUDIT3.TXT", true, false},
      {{"4", "/l"}, 4, "4", "4 /L ", "AUDIT4.TXT", true, true},
      {{"abc"}, 1, "1", "ABC ", "AUDITabc.TXT", false, false},
  };
  for (const Case& c : cases) {
    NodeCommandLine line = ParseCommandLine(c.params);
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(line.NodeNumber, c.number);
    EXPECT_EQ(line.NodeSuffix, c.suffix);
    EXPECT_EQ(line.CommandTail, c.tail);
    EXPECT_EQ(line.LogName, c.log);
    EXPECT_EQ(line.LocalOnly, c.local_only);
    EXPECT_EQ(line.DrainSkip, c.drain_skip);
  }
}

TEST(CommandLine, TailIsCutAt80AndSwitchesAreSubstrings) {
  std::vector<std::string> params(30, "/xyz");
  EXPECT_EQ(ParseCommandLine(params).CommandTail.size(), 80u);

  SetNodeCommandLine(ParseCommandLine({"2", "/mu", "/g"}));
  EXPECT_TRUE(HasSwitch("/M"));  // found inside /MU
  EXPECT_TRUE(HasSwitch("/MU"));
  EXPECT_FALSE(HasSwitch("/Z"));
  EXPECT_EQ(ParameterUpper(2), "/MU");
  EXPECT_EQ(ParameterUpper(4), "");
  EXPECT_EQ(NodeNumber, 2);
  EXPECT_EQ(NodeSuffix, "2");
}

}  // namespace
}  // namespace zun
