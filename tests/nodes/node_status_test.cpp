// Node status files D:\STATUS.<node> and the list of active nodes.
#include <cstring>
#include <string>
#include <vector>

#include "nodes/nodes.h"
#include "pc/runtime_error.h"
#include "support/term_fixture.h"

namespace zun {
namespace {

class NodeStatusTest : public TermTest {
 protected:
  std::vector<std::string> NodeParameters() const override { return {"2", "/MU"}; }
  void SetUp() override {
    TermTest::SetUp();
    ConnectCaller();
  }
  void TearDown() override {
    TermTest::TearDown();
    SetNodeCommandLine(ParseCommandLine({}));
  }
  // Node n writes its status with the given caller.
  static void StatusOf(const std::string& node, const std::string& name, const std::string& from,
                       const std::string& activity) {
    SetNodeCommandLine(ParseCommandLine({node, "/MU"}));
    CurrentUser.Name = name;
    CurrentUser.From = from;
    WriteNodeStatus(activity);
  }
  static std::string PString(const std::string& text, size_t width) {
    std::string field(width + 1, '\0');
    field[0] = char(text.size());
    std::memcpy(&field[1], text.data(), text.size());
    return field;
  }
  // The meaningful bytes of a string field: its length and characters.
  static std::string Field(const std::string& file, size_t at) {
    return file.substr(at, 1 + size_t(uint8_t(file[at])));
  }
};

TEST_F(NodeStatusTest, WithoutMultiNodeNothingIsWrittenAndTheListSendsNothing) {
  StatusOf("1", "MARY ROE", "DOVER, DE", "Reading mail");
  ASSERT_TRUE(board.Exists("D/STATUS.1"));
  SetNodeCommandLine(ParseCommandLine({"2"}));
  WriteNodeStatus("Reading mail");
  EXPECT_FALSE(board.Exists("D/STATUS.2"));
  ListActiveNodes();
  EXPECT_EQ(line.Received(), "");
}

TEST_F(NodeStatusTest, RecordLayoutOf164Bytes) {
  std::string activity(45, 'a');
  WriteNodeStatus(activity);
  std::string file = board.Read("D/STATUS.2");
  ASSERT_EQ(file.size(), kNodeStatusSize);
  EXPECT_EQ(Field(file, 0), std::string("\x08") + "JOHN DOE");
  EXPECT_EQ(Field(file, 41), std::string("\x28") + std::string(40, 'a'));
  EXPECT_EQ(Field(file, 82), std::string("\x0f") + "SPRINGFIELD, IL");
  EXPECT_EQ(Field(file, 123), std::string("\x06") + "IBM PC");

  // Waiting for a call: the caller's fields are emptied, whoever was on before.
  WriteNodeStatus("Waiting for a Call");
  file = board.Read("D/STATUS.2");
  ASSERT_EQ(file.size(), kNodeStatusSize);
  EXPECT_EQ(file[0], 0);
  EXPECT_EQ(Field(file, 41), std::string("\x12") + "Waiting for a Call");
  EXPECT_EQ(file[82], 0);
  EXPECT_EQ(file[123], 0);
}

TEST_F(NodeStatusTest, ListShowsNodesOneToTenCutAtFiftyColumns) {
  std::string long_name = "BARTHOLOMEW FITZWILLIAM VAN DER HEYDEN J";  // 40
  std::string long_from = "LLANFAIRPWLLGWYNGYLLGOGERYCHWYRNDROBWLL,";  // 40
  StatusOf("1", long_name, long_from, "Reading mail");
  StatusOf("2", "MARY ROE", "DOVER, DE", "Waiting for a Call");
  StatusOf("10", "JOHN DOE", "SPRINGFIELD, IL", "Downloading");
  StatusOf("11", "BILL BLOGGS", "LEEDS, UK", "Chatting");
  EXPECT_TRUE(board.Exists("D/STATUS.11"));
  SetNodeCommandLine(ParseCommandLine({"2", "/MU"}));
  ListActiveNodes();
  std::string first = ("1 " + long_name + " (" + long_from).substr(0, 50);
  EXPECT_EQ(line.Received(),
            "\r\nZUN List of Active Nodes\r\n" + std::string(71, '-') + "\r\n" +  //
                first + "Reading mail\r\n" +                                       //
                "2  ()" + std::string(45, ' ') + "Waiting for a Call\r\n" +         //
                "10 JOHN DOE (SPRINGFIELD, IL)" + std::string(21, ' ') + "Downloading\r\n");
}

TEST_F(NodeStatusTest, ShortStatusFileStopsTheListWithTheReadError) {
  board.Write("D/STATUS.4", std::string(10, '\0'));
  EXPECT_EXIT(ListActiveNodes(), ::testing::ExitedWithCode(kRuntimeErrorReadFault), "");
}

}  // namespace
}  // namespace zun
