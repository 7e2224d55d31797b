// Two real nodes with /MU on one starter board, called over one zunmodem hunt group:
// the list of active nodes (code 30), messages between nodes (code 34) and the remote
// log-off (code 35) through the shared drive D:, and a node without /MU that neither
// writes nor reads anything there.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "login_board.h"
#include "harness/multinode_harness.h"
#include "harness/node_harness.h"

namespace zun {
namespace {

using namespace multinode;
using login_test::Caller;
using login_test::ReadCaller;

constexpr const char* kSysopPassword = "Moonbeam";
// Together with its place, longer than the 50 columns the list gives them.
constexpr const char* kLongName = "MAXIMILIAN BARTHOLOMEW VANDERSTRAETEN";
constexpr const char* kLongPlace = "NORTH KINGSTOWN, RHODE ISLAND";

class TwoNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(MakeBoard(dir, 2, kSysopPassword), 0);
    UserRecord traveller = Caller(kLongName, "FARAWAY", 20);
    traveller.From = kLongPlace;
    AddCaller(dir, traveller);
    john = AddCaller(dir, Caller("JOHN DOE", "SECRET", 20));
  }

  std::string DriveD() const { return drive_d.path(); }
  std::vector<std::string> DriveDFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(DriveD()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Node n on line n, at the waiting screen.
  std::unique_ptr<NodeRun> StartNode(int n, bool multi_user = true) {
    std::vector<std::string> params = {std::to_string(n)};
    if (multi_user) params.push_back("/MU");
    auto node = std::make_unique<NodeRun>(
        dir, params,
        std::map<std::string, std::string>{{"ZUN_COM1", bank.Com(n)},
                                           {"ZUN_DRIVE_D", DriveD()},
                                           {"ZUN_SCREEN", dir.File("screen" + std::to_string(n) + ".txt")},
                                           {"ZUN_CLOCK", "2026-12-22T10:00:00"},
                                           {"ZUN_CLOCK_RATE", "4"}});
    EXPECT_TRUE(node->WaitForText("Ready for calls")) << node->Screen();
    return node;
  }

  // A call that the hunt group gives to the first free line, logged in to the menu.
  std::unique_ptr<Dialogue> Call(const std::string& name, const std::string& password) {
    auto caller = std::make_unique<Dialogue>(bank.port());
    EXPECT_TRUE(caller->connected());
    EXPECT_TRUE(caller->LogIn(name, password)) << name << " got:\n" << caller->received();
    return caller;
  }

  BoardDir dir;
  BoardDir drive_d;  // the drive all nodes share
  ModemLines bank{dir.path(), 2};
  int john = 0;
};

TEST_F(TwoNodes, ActiveListShowsTheCallerCutAtFiftyColumnsAndTheWaitingNode) {
  auto node1 = StartNode(1);
  auto node2 = StartNode(2);
  auto traveller = Call(kLongName, "faraway");
  traveller->Send("W\r");
  ASSERT_TRUE(traveller->Expect("ZUN List of Active Nodes\r\n" + std::string(71, '-') + "\r\n"))
      << traveller->received();
  std::string list;
  ASSERT_TRUE(traveller->ReadUpTo(kMenuPrompt, list));
  std::vector<std::string> lines = CrLfLines(list);
  ASSERT_GE(lines.size(), 3u) << list;
  std::string entry = "1 " + std::string(kLongName) + " (" + kLongPlace + ")";
  EXPECT_EQ(lines[0], entry.substr(0, 50) + "Using the menus");
  EXPECT_EQ(lines[1], "2  ()" + std::string(45, ' ') + "Waiting for a Call");
  EXPECT_FALSE(!lines[2].empty() && isdigit(static_cast<unsigned char>(lines[2][0]))) << list;
  EXPECT_EQ(DriveDFiles(), (std::vector<std::string>{"STATUS.1", "STATUS.2"}));
  EXPECT_EQ(std::filesystem::file_size(DriveD() + "/STATUS.1"), 164u);
}

TEST_F(TwoNodes, TwoMessagesToABusyNodeAreShownTogetherInOrderAtItsNextPrompt) {
  auto node1 = StartNode(1);
  auto node2 = StartNode(2);
  auto sender = Call(kLongName, "FARAWAY");  // line 1: node 1
  auto receiver = Call("john doe", "secret");  // line 1 is busy: node 2
  for (const char* text : {"Lunch at noon?", "123!!LOGOFF is only a joke."}) {
    sender->Send("N\r");
    ASSERT_TRUE(sender->Reply(kNodePrompt, "2"));
    ASSERT_TRUE(sender->Reply(kNodeMessagePrompt, text));
    ASSERT_TRUE(sender->Expect(kSentText)) << sender->received();
    ASSERT_TRUE(sender->ToMenuPrompt());
  }
  std::string from = "Message from " + std::string(kLongName) + " on Node #1:\r\n";
  EXPECT_EQ(drive_d.Read("MESSAGE.2"), from + "> Lunch at noon?\r\n\r\n" + from + "> 123!!LOGOFF is only a joke.\r\n\r\n");

  // An empty line re-prompts; the prompt brings the two blocks, once.
  receiver->Send("\r");
  std::string shown;
  ASSERT_TRUE(receiver->ReadUpTo(kMenuPrompt, shown)) << receiver->received();
  EXPECT_NE(shown.find(from + "> Lunch at noon?\r\n\r\n" + from + "> 123!!LOGOFF is only a joke.\r\n"),
            std::string::npos)
      << shown;
  receiver->Send("\r");
  ASSERT_TRUE(receiver->ReadUpTo(kMenuPrompt, shown));
  EXPECT_EQ(shown.find("Message from"), std::string::npos) << shown;
  EXPECT_EQ(DriveDFiles(), (std::vector<std::string>{"STATUS.1", "STATUS.2"}));
  EXPECT_TRUE(node2->Running());  // a text that starts with the request logs nobody off
}

TEST_F(TwoNodes, SysopsLogOffRequestThrowsTheOtherNodesCallerOffAtTheNextPromptOnce) {
  auto node1 = StartNode(1);
  auto node2 = StartNode(2);
  auto sysop = Call("SYSOP", "moonbeam");   // node 1
  auto caller = Call("JOHN DOE", "SECRET");  // node 2
  sysop->Send("!\r");
  ASSERT_TRUE(sysop->Expect(kSysopMenuPrompt)) << sysop->received();
  sysop->Send("K\r");
  ASSERT_TRUE(sysop->Reply(kNodePrompt, "2"));
  ASSERT_TRUE(sysop->Expect(kSentText)) << sysop->received();
  EXPECT_EQ(drive_d.Read("MESSAGE.2"), "123!!LOGOFF\r\n");
  EXPECT_TRUE(node2->Running());  // nothing happens before node 2's next prompt

  caller->Send("\r");
  EXPECT_TRUE(caller->Expect("\r\n\r\n(!) Security: Remote logoff completed.\r\n")) << caller->received();
  EXPECT_TRUE(caller->WaitClosed());
  EXPECT_EQ(node2->Wait(), 0);
  EXPECT_EQ(ReadCaller(dir, john).Calls, 5);  // the call was counted and the record saved
  EXPECT_EQ(login_test::Count(dir.Read("AUDIT2.TXT"), "(!) Security: Remote Logoff Completed.\r\n"), 1u);
  EXPECT_EQ(DriveDFiles(), (std::vector<std::string>{"STATUS.1", "STATUS.2"}));

  // The batch file starts node 2 again; its next caller stays on.
  node2 = StartNode(2);
  auto again = Call("JOHN DOE", "SECRET");
  again->Send("\r");
  std::string shown;
  ASSERT_TRUE(again->ReadUpTo(kMenuPrompt, shown)) << again->received();
  EXPECT_EQ(again->received().find("Remote logoff"), std::string::npos) << again->received();
  EXPECT_TRUE(node2->Running());
  EXPECT_TRUE(node1->Running());
}

TEST_F(TwoNodes, WithoutMultiUserNothingIsWrittenOnDNorListedNorRead) {
  std::string waiting = "Message from SOMEONE on Node #2:\r\n> hello\r\n\r\n";
  drive_d.Write("MESSAGE.1", waiting);
  auto node1 = StartNode(1, false);
  auto caller = Call("JOHN DOE", "SECRET");
  caller->Send("W\r");
  std::string shown;
  ASSERT_TRUE(caller->ReadUpTo(kMenuPrompt, shown)) << caller->received();
  EXPECT_NE(shown.find("Who Is On Line"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("ZUN List of Active Nodes"), std::string::npos) << shown;
  caller->Send("\r");
  ASSERT_TRUE(caller->ReadUpTo(kMenuPrompt, shown));
  caller->Send("G\r");
  EXPECT_TRUE(caller->WaitClosed());
  EXPECT_EQ(caller->received().find("Message from"), std::string::npos);
  EXPECT_EQ(DriveDFiles(), std::vector<std::string>{"MESSAGE.1"});
  EXPECT_EQ(drive_d.Read("MESSAGE.1"), waiting);
}

}  // namespace
}  // namespace zun
