// Two new callers registering at the same moment on two nodes of one board: both
// dialogues are driven to the last question before the save and released together.
// Each must get a record of its own in ZUN.USR and an intact line in Users.Idx, and
// both must be able to log in afterwards.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "login_board.h"
#include "harness/multinode_harness.h"
#include "harness/node_harness.h"

namespace zun {
namespace {

using namespace multinode;

struct NewCaller {
  std::string name, place, password, login_password;
};

// The registration up to the summary question, whose answer saves the record.
bool RegisterUpToTheSave(Dialogue& caller, const NewCaller& who) {
  return caller.Reply(kGraphicsPrompt, "N") && caller.Reply(kNamePrompt, who.name) &&
         caller.Reply("Register as a new user? (Y/N):", "Y") &&
         caller.Reply("Press Enter when you have read the rules:", "") &&
         caller.Expect("If you do not agree, just press Enter and the call will end.\r\n") &&
         caller.Reply(">", "AGREE") && caller.Reply("What is your first AND last name?", who.name) &&
         caller.Reply("Where are you calling from? (City, State or Country):", who.place) &&
         caller.Reply("What is your voice phone number? (Format: (xxx)xxx-xxxx:", "(401)555-1212") &&
         caller.Reply("What is your date of birth (Format: MM/DD/YY):", "07/04/60") &&
         caller.Reply("What kind of computer do you have? 20 Characters maximum:", "AMIGA") &&
         caller.Reply("or N)o Graphics:", "N") &&
         caller.Reply("What would you like your password to be?", who.password) &&
         caller.Reply("Re-enter your password for verification.", who.password) &&
         caller.Expect("Is all the above information correct? (Y/N):");
}

// The registration lock as every node takes it: a write lock on the first byte of
// Users.Idx. Held here, it keeps both nodes waiting right before the save; letting it
// go releases them at the same instant.
class IndexLockHeld {
 public:
  explicit IndexLockHeld(const std::string& index_path) {
    fd_ = open(index_path.c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    if (fd_ >= 0 && fcntl(fd_, F_SETLKW, &fl) != 0) Release();
  }
  ~IndexLockHeld() { Release(); }
  bool held() const { return fd_ >= 0; }
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

TEST(RegistrationRace, TwoNodesRegisteringAtOnceGetTwoRecordsAndTwoIndexLines) {
  BoardDir dir;
  BoardDir drive_d;
  ASSERT_EQ(MakeBoard(dir, 2, "Moonbeam"), 0);
  std::remove(dir.File("NEWUSER.SCP").c_str());  // the summary is then the last question
  const int before = RecordCount(dir);
  const std::string index_before = dir.Read("Users.Idx");
  ModemLines bank(dir.path(), 2);
  std::vector<std::unique_ptr<NodeRun>> nodes;
  for (int n = 1; n <= 2; ++n) {
    nodes.push_back(std::make_unique<NodeRun>(
        dir, std::vector<std::string>{std::to_string(n), "/MU"},
        std::map<std::string, std::string>{{"ZUN_COM1", bank.Com(n)},
                                           {"ZUN_DRIVE_D", drive_d.path()},
                                           {"ZUN_SCREEN", dir.File("screen" + std::to_string(n) + ".txt")},
                                           {"ZUN_CLOCK", "2026-12-22T10:00:00"},
                                           {"ZUN_CLOCK_RATE", "4"}}));
    ASSERT_TRUE(nodes.back()->WaitForText("Ready for calls")) << nodes.back()->Screen();
  }

  const NewCaller callers[2] = {{"ALICE RACER", "CRANSTON, RI", "OpenSesame", "opensesame"},
                                {"BOB SPRINTER", "LONDON, ENGLAND", "swordfish", "SWORDFISH"}};
  std::vector<std::unique_ptr<Dialogue>> lines;
  for (const NewCaller& who : callers) {
    lines.push_back(std::make_unique<Dialogue>(bank.port()));
    ASSERT_TRUE(RegisterUpToTheSave(*lines.back(), who)) << lines.back()->received();
  }
  IndexLockHeld lock(dir.File("Users.Idx"));
  ASSERT_TRUE(lock.held());
  for (auto& line : lines) line->Send("Y\r");
  for (auto& line : lines) EXPECT_TRUE(line->Expect("Saving...")) << line->received();
  usleep(300 * 1000);
  for (auto& line : lines) EXPECT_FALSE(line->Expect("aved.", 50)) << "saved past the registration lock";
  EXPECT_EQ(RecordCount(dir), before);
  lock.Release();
  for (auto& line : lines) {
    EXPECT_TRUE(line->Expect("\b\b\b\b\b\b\b\baved.")) << line->received();
    EXPECT_TRUE(line->ToMenuPrompt()) << line->received();
  }

  ASSERT_EQ(RecordCount(dir), before + 2);
  std::vector<std::string> index = login_test::Lines(dir.Read("Users.Idx"));
  ASSERT_EQ(dir.Read("Users.Idx").substr(0, index_before.size()), index_before);
  ASSERT_EQ(index.size(), size_t(before + 2));
  // Either may have saved first; each has one line and one record, under one number.
  auto index_line = [](int number, const std::string& name) {
    std::string digits = std::to_string(number);
    return digits + std::string(10 - digits.size(), ' ') + name;
  };
  const std::string& a = callers[0].name;
  const std::string& b = callers[1].name;
  std::vector<std::string> added(index.end() - 2, index.end());
  bool a_first = added[0] == index_line(before + 1, a);
  EXPECT_EQ(added, (std::vector<std::string>{index_line(before + 1, a_first ? a : b),
                                             index_line(before + 2, a_first ? b : a)}));
  for (int number : {before + 1, before + 2}) {
    std::string line = index[size_t(number - 1)];
    EXPECT_EQ(login_test::ReadCaller(dir, number).Name, line.substr(10)) << "record " << number;
  }

  for (auto& line : lines) {
    line->Send("G\r");
    EXPECT_TRUE(line->WaitClosed());
  }
  for (auto& node : nodes) ASSERT_TRUE(node->WaitForText("Ready for calls")) << node->Screen();
  // Called again, both log in with their passwords typed in another case.
  std::vector<std::unique_ptr<Dialogue>> again;
  for (const NewCaller& who : callers) {
    again.push_back(std::make_unique<Dialogue>(bank.port()));
    EXPECT_TRUE(again.back()->LogIn(who.name, who.login_password)) << again.back()->received();
  }
}

}  // namespace
}  // namespace zun
