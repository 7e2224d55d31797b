// Messages between nodes and the remote log-off request: what the sender's node writes
// to D:\MESSAGE.<node>, and what the receiving node shows at its prompt.
#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "caller/wait_until.h"
#include "messages/messages.h"
#include "pc/keyboard.h"
#include "support/small_disk.h"
#include "support/term_fixture.h"

namespace zun {
namespace {

class NodeMessagesTest : public RemoteCallerTest {
 protected:
  // The sender is node 2 of a multi-node board.
  std::vector<std::string> NodeParameters() const override { return {"2", "/MU"}; }
  static void BecomeNode(const std::vector<std::string>& parameters) {
    SetNodeCommandLine(ParseCommandLine(parameters));
  }
  std::vector<std::string> FilesOnD() const {
    std::vector<std::string> names;
    DIR* dir = opendir((board.path() + "/D").c_str());
    if (!dir) return names;
    while (dirent* e = readdir(dir))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(dir);
    return names;
  }
  static std::string Block(const std::string& from, const std::string& node,
                           const std::string& text) {
    return "Message from " + from + " on Node #" + node + ":\r\n> " + text + "\r\n\r\n";
  }
};

TEST_F(NodeMessagesTest, TwoMessagesAreShownTogetherInOrderAndTheFileGoes) {
  line.Type("3\rHello there\r");
  SendNodeMessage();
  EXPECT_EQ(line.Received(), "\r\nP104? 3\r\nP105? Hello there\r\nP106?\r\n");
  BecomeNode({"05", "/MU"});
  CurrentUser.Name = "MARY ROE";
  line.Type("3\rsecond one\r");
  SendNodeMessage();
  line.Received();
  std::string both = Block("JOHN DOE", "2", "Hello there") + Block("MARY ROE", "05", "second one");
  EXPECT_EQ(board.Read("D/MESSAGE.3"), both);

  BecomeNode({"3", "/MU"});
  CheckNodeMessages();
  EXPECT_EQ(line.Received(), both);
  EXPECT_TRUE(FilesOnD().empty());
  CheckNodeMessages();  // shown once only
  EXPECT_EQ(line.Received(), "");
}

// The session's line skip is for its first screen (one not shown yet, as for an expert
// without a screen): a message shown first keeps its "Message from" line.
TEST_F(NodeMessagesTest, TheSessionsLineSkipNeverTakesTheMessageHeader) {
  line.Type("2\rHello there\r");
  SendNodeMessage();
  line.Received();
  SkipLines = 1;
  CheckNodeMessages();
  EXPECT_EQ(line.Received(), Block("JOHN DOE", "2", "Hello there"));
  EXPECT_EQ(SkipLines, 1);
}

TEST_F(NodeMessagesTest, OnlyDigitsNameANodeAndAnEmptyMessageSendsNothing) {
  for (const char* node : {"", "3a", " 3", "-3", "3.", "..\\X"}) {
    SCOPED_TRACE(node);
    line.Type(std::string(node) + "\r");
    SendNodeMessage();
    std::string seen = line.Received();
    EXPECT_EQ(seen.find("P105?"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("P106?"), std::string::npos) << seen;
    line.Type(std::string(node) + "\r");
    RemoteLogoff();
    EXPECT_EQ(line.Received().find("P106?"), std::string::npos);
  }
  line.Type("3\r\r");
  SendNodeMessage();
  EXPECT_EQ(line.Received().find("P106?"), std::string::npos);
  EXPECT_TRUE(FilesOnD().empty());

  // The first three digits name the file.
  line.Type("1234\rhi\r");
  SendNodeMessage();
  line.Received();
  EXPECT_EQ(FilesOnD(), std::vector<std::string>{"MESSAGE.123"});
}

// A drive D: with no room: the sender hears that the message was not sent, and the
// receiving node's file holds no part of it.
TEST_F(NodeMessagesTest, AMessageTheDiskCannotTakeIsReportedAndLeavesNothing) {
  SmallDisk disk(4, "D");
  if (!disk.ready()) GTEST_SKIP() << disk.why();
  disk.LeavePagesFree(0);
  ASSERT_EQ(chdir(board.path().c_str()), 0);
  line.Type("3\rhello there\r");
  SendNodeMessage();
  std::string seen = line.Received();
  EXPECT_NE(seen.find("The message could not be sent."), std::string::npos) << seen;
  EXPECT_EQ(seen.find("P106?"), std::string::npos) << seen;
  EXPECT_EQ(board.Read("D/MESSAGE.3"), "");
}

TEST_F(NodeMessagesTest, LogoffRequestReplacesWaitingMessages) {
  line.Type("3\rfirst\r3\rsecond\r");
  SendNodeMessage();
  SendNodeMessage();
  line.Received();
  line.Type("3\r");
  RemoteLogoff();
  EXPECT_EQ(line.Received(), "\r\nP104? 3\r\nP106?");
  EXPECT_EQ(board.Read("D/MESSAGE.3"), "123!!LOGOFF\r\n");
}

TEST_F(NodeMessagesTest, TextIsStoredAfterTheMarkWithoutControlCharacters) {
  struct Case {
    const char* name;
    std::string typed;  // by the caller, or at the local keyboard
    bool local;
    std::string stored;
  } cases[] = {
      {"log-off word", "123!!LOGOFF", false, "123!!LOGOFF"},
      {"escape sequence", "hi \x1b[2J\x01there", false, "hi there"},
      {"colour kept", "\x1b[32mgreen\x1b[0m", false, "\x1b[32mgreen\x1b[0m"},
      {"line break typed locally", "x\n123!!LOGOFF", true, "x123!!LOGOFF"},
      {"only controls", "\x1b\x1b", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BecomeNode({"2", "/MU"});
    std::string keys = "3\r" + c.typed + "\r";
    if (c.local)
      for (char ch : keys) StuffKey(PcKey{uint8_t(ch), 0});
    else
      line.Type(keys);
    SendNodeMessage();
    line.Received();
    EXPECT_EQ(board.Read("D/MESSAGE.3"),
              c.stored.empty() ? "" : Block("JOHN DOE", "2", c.stored));

    BecomeNode({"3", "/MU"});
    CheckNodeMessages();  // returns: nobody is logged off
    EXPECT_EQ(line.Received(), c.stored.empty() ? "" : Block("JOHN DOE", "2", c.stored));
    EXPECT_TRUE(FilesOnD().empty());
  }
}

TEST_F(NodeMessagesTest, WithoutMultiNodeTheFileIsNeverRead) {
  board.Write("D/MESSAGE.3", Block("MARY ROE", "5", "waiting"));
  BecomeNode({"3"});
  CheckNodeMessages();
  EXPECT_EQ(line.Received(), "");
  EXPECT_TRUE(board.Exists("D/MESSAGE.3"));
}

TEST_F(NodeMessagesTest, LogoffRequestEndsTheSessionOnceOnly) {
  board.ShareWithChild();
  board.Write("D/MESSAGE.3", "123!!LOGOFF\r\n" + Block("MARY ROE", "5", "too late"));
  BecomeNode({"3", "/MU"});
  ReportAtExit();
  EXPECT_EXIT(
      {
        CheckNodeMessages();
        std::_Exit(9);
      },
      ::testing::ExitedWithCode(0), "Security: Remote logoff completed");
  EXPECT_FALSE(board.Exists("D/MESSAGE.3"));
  EXPECT_FALSE(board.Exists("D/SHOWING.3"));  // the claimed copy goes with the request
  EXPECT_NE(Log().find("(!) Security: Remote Logoff Completed."),
            std::string::npos);
  // The node's next caller reaches the menu prompt unharmed.
  CheckNodeMessages();
  EXPECT_EQ(line.Received(), "");
  EXPECT_TRUE(FilesOnD().empty());
}

TEST_F(NodeMessagesTest, MessageSentWhileTheCallerReadsWaitsForTheNextPrompt) {
  std::string blocks;
  for (int i = 1; i <= 8; ++i) blocks += Block("MARY ROE", "5", "note " + std::to_string(i));
  board.Write("D/MESSAGE.3", blocks);  // 24 lines: a More prompt after 23
  BecomeNode({"3", "/MU"});
  std::string late = Block("BILL BLOGGS", "4", "late news");
  std::thread other_node([&] {
    // Another node appends while this caller sits at the More prompt (the file claimed
    // for showing, or a second at the latest), then the caller answers the prompt.
    WaitUntil([&] { return board.Exists("D/SHOWING.3"); }, 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ofstream(board.path() + "/D/MESSAGE.3", std::ios::binary | std::ios::app) << late;
    line.peer().Send("c");
  });
  CheckNodeMessages();
  other_node.join();
  std::string seen = line.Received();
  EXPECT_NE(seen.find("> note 8\r\n"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("late news"), std::string::npos);
  EXPECT_EQ(board.Read("D/MESSAGE.3"), late);
  CheckNodeMessages();
  EXPECT_EQ(line.Received(), late);
  EXPECT_TRUE(FilesOnD().empty());
}

}  // namespace
}  // namespace zun
