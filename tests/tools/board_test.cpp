#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "harness/temp_dir.h"
#include "shared/scramble.h"
#include "shared/user_record.h"
#include "tools/board_files.h"

namespace zun {
namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.directory = dir_.File("board");
    options_.data_dir = std::string(ZUN_SOURCE_DIR) + "/board";
  }
  TemporaryDir dir_{"zun_newboard"};
  BoardOptions options_;
};

TEST_F(BoardTest, MakesTheSysopsRecordTheIndexAndBaseZero) {
  options_.sysop_name = "Jane Sysop";
  options_.password = "letmein";
  BoardResult result;
  std::string error;
  ASSERT_TRUE(CreateBoard(options_, &result, &error)) << error;
  std::string users = Read(options_.directory + "/ZUN.USR");
  ASSERT_EQ(users.size(), kUserRecordSize);
  UserRecord sysop = UnpackUser(reinterpret_cast<const uint8_t*>(users.data()));
  EXPECT_EQ(sysop.Name, "JANE SYSOP");
  EXPECT_EQ(Unscramble(sysop.Password, PasswordKey), "LETMEIN");
  EXPECT_EQ(sysop.SecLevel, 99);
  EXPECT_EQ(Read(options_.directory + "/Users.Idx"), "1         JANE SYSOP\r\n");
  EXPECT_EQ(Read(options_.directory + "/M0.LMR"), std::string(40000, '\0'));
  EXPECT_EQ(Read(options_.directory + "/ZUN1.CNF").size(), 2746u);
}

TEST_F(BoardTest, AgainOverALiveBoardAddsNodesAndKeepsTheSysopsFiles) {
  BoardResult result;
  std::string error;
  ASSERT_TRUE(CreateBoard(options_, &result, &error)) << error;
  EXPECT_TRUE(result.user_file_made);
  EXPECT_EQ(result.password.size(), 10u);  // made up and reported, never a built-in one
  // ... and kept for the sysop alone to find again.
  struct stat st;
  ASSERT_EQ(stat((options_.directory + "/SYSOP-PASSWORD.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(Read(options_.directory + "/SYSOP-PASSWORD.TXT").find("password " + result.password + "\n"),
            std::string::npos);
  std::ofstream(options_.directory + "/ZUN1.TXT", std::ios::binary) << "my own prompts\r\n";
  std::string node1 = Read(options_.directory + "/ZUN1.CNF");
  node1[1] = 'X';  // the sysop's own system name
  std::ofstream(options_.directory + "/ZUN1.CNF", std::ios::binary) << node1;
  std::string users = Read(options_.directory + "/ZUN.USR");
  options_.nodes = 2;
  BoardResult again;
  ASSERT_TRUE(CreateBoard(options_, &again, &error)) << error;
  EXPECT_FALSE(again.user_file_made);
  EXPECT_EQ(Read(options_.directory + "/ZUN1.TXT"), "my own prompts\r\n");
  EXPECT_EQ(Read(options_.directory + "/ZUN2.TXT"), "my own prompts\r\n");  // node 2 copies node 1
  EXPECT_FALSE(Read(options_.directory + "/MENU2.DEF").empty());
  EXPECT_EQ(Read(options_.directory + "/ZUN2.CNF"), node1);  // node 2 starts as node 1 is
  EXPECT_EQ(Read(options_.directory + "/ZUN.USR"), users);
}

}  // namespace
}  // namespace zun
