#include <gtest/gtest.h>

#include <cstdio>

#include "harness/node_harness.h"

namespace zun {
namespace {

TEST(Startup, WithoutConfigurationTellsTheSysopAndLeavesTheMarkers) {
  BoardDir dir;
  NodeRun node(dir, {});
  EXPECT_EQ(node.Wait(), 0);
  EXPECT_NE(node.Screen().find("You must run CONFIG before running ZUN for the first time!"), std::string::npos);
  EXPECT_TRUE(dir.Exists("ZUN1.OUT"));
  EXPECT_TRUE(dir.Exists("RR1.6"));
  EXPECT_EQ(dir.Read("ZUN1.OUT"), "");
  EXPECT_EQ(dir.Read("RR1.6"), "");
}

TEST(Startup, NodeTwoUsesItsOwnConfigurationAndLog) {
  BoardDir dir;
  dir.MakeStarterBoard(1);  // ZUN1.CNF only
  NodeRun node(dir, {"2", "/L"});
  EXPECT_EQ(node.Wait(), 0);
  EXPECT_TRUE(dir.Exists("ZUN2.OUT"));
  EXPECT_TRUE(dir.Exists("RR2.6"));
  EXPECT_TRUE(dir.Exists("AUDIT2.TXT"));  // opened before the configuration is read
}

TEST(Startup, WithAConfigurationItOpensTheLogAndReadsThePromptFile) {
  BoardDir dir;
  dir.MakeStarterBoard(1);
  std::remove(dir.File("ZUN1.TXT").c_str());  // the prompt file is what this run lacks
  NodeRun node(dir, {"1", "/L"});
  EXPECT_EQ(node.Wait(), 0);
  EXPECT_TRUE(dir.Exists("AUDIT1.TXT"));
  EXPECT_FALSE(dir.Exists("RR1.6"));
  EXPECT_NE(node.Screen().find("% Error : ZUN1.TXT file missing."), std::string::npos);
}

TEST(Startup, ConfigurationDumpedWithCommentsAndRebuiltIsByteIdentical) {
  BoardDir dir;
  dir.MakeStarterBoard(1);
  dir.SetConfig(1, {"EventTime[1] = \"23:00:00\"", "SysopName = \"A SYSOP\""});
  std::string cmd = "'" + BinaryPath("tools/zuncnf") + "' dump '" + dir.File("ZUN1.CNF") + "' > '" +
                    dir.File("dump.txt") + "' && '" + BinaryPath("tools/zuncnf") + "' build '" +
                    dir.File("REBUILT.CNF") + "' '" + dir.File("dump.txt") + "'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  EXPECT_EQ(dir.Read("ZUN1.CNF"), dir.Read("REBUILT.CNF"));
  EXPECT_EQ(dir.Read("ZUN1.CNF").size(), 2746u);
  EXPECT_NE(dir.Read("dump.txt").find("EventTime[1] = \"23:00:00\""), std::string::npos);
  // The comments above the fields are what the build skips.
  EXPECT_NE(dir.Read("dump.txt").find("# the board's name"), std::string::npos);
}

}  // namespace
}  // namespace zun
