#include <gtest/gtest.h>

#include "sample_users.h"
#include "useredit_harness.h"

namespace zun {
namespace {

TEST(UserEditSearch, LevelSearchContinuesAndWrapsToRecordOne) {
  EditorDir dir;
  dir.WriteUsers(SampleUsers({5, 10, 7, 10}));
  EditorRun run = dir.Run("S\nLEVEL\n10\nC\nC\nQ\n");
  // Found at 2, continued to 4 (the last record), then from record 1 again to 2.
  EXPECT_EQ(ShownRecords(run.output), (std::vector<long>{1, 2, 4, 2}));
  EXPECT_NE(run.output.find("Enter alphanumeric text to search for or LEVEL for level search:\n> "
                            "Access level search. Enter access level to search for:\n> "
                            "Searching for level 10\n"),
            std::string::npos);
  EXPECT_EQ(Occurrences(run.output, "Searching for level 10\n"), 3u);
}

TEST(UserEditSearch, ContinuePastTheLastMatchStopsAtTheEndThenWraps) {
  EditorDir dir;
  dir.WriteUsers(SampleUsers({10, 5, 7}));
  // Match at 1; C finds nothing from 2 on (stays at 1, stopped at the last record);
  // the next C starts over at record 1.
  EditorRun run = dir.Run("s\nlevel\n10\nc\n2\nc\n");
  EXPECT_EQ(ShownRecords(run.output), (std::vector<long>{1, 1, 1, 2, 1}));
}

TEST(UserEditSearch, TextSearchLooksInNameFromPhoneBirthDateAndComputer) {
  std::vector<UserRecord> users = SampleUsers({100, 10, 20, 30});
  users[1].Computer = "AMIGA 500";
  users[2].DOB = "07/04/76";
  users[3].Option1 = "FIND ME NOT";  // not a searched field
  struct Case {
    const char* input;
    std::vector<long> shown;
  } cases[] = {
      {"S\nsmith\n", {1, 3}},      // lower case finds the upper-case name
      {"S\namiga\n", {1, 2}},
      {"S\n07/04\n", {1, 3}},
      {"3\nS\nme not\n", {1, 3, 3}},  // no match: the current record stays
      {"S\nDOE\nC\n", {1, 2, 2}},   // only one DOE: C stops at the end, the record stays
  };
  EditorDir dir;
  dir.WriteUsers(users);
  for (const auto& c : cases) {
    EditorRun run = dir.Run(c.input);
    EXPECT_EQ(ShownRecords(run.output), c.shown) << c.input;
  }
  EXPECT_NE(dir.Run("S\nsmith\n").output.find("> Searching for SMITH...\n"), std::string::npos);
}

TEST(UserEditSearch, PreviousAtRecordOneForgetsTheSearch) {
  EditorDir dir;
  dir.WriteUsers(SampleUsers({5, 10, 7, 10}));
  // After the restart the search text is empty: C matches at once from record 1.
  EditorRun run = dir.Run("S\nLEVEL\n10\nP\nP\nC\n");
  EXPECT_EQ(ShownRecords(run.output), (std::vector<long>{1, 2, 1, 1, 1}));
  EXPECT_NE(run.output.find("Searching for ...\n"), std::string::npos);
}

}  // namespace
}  // namespace zun
