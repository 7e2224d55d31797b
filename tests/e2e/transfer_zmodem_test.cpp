// ZMODEM over a real line: zunmodem answers a TCP caller, the node runs the board's
// ZMS.BAT or ZMR.BAT (sz or rz from lrzsz) on the caller's line, and the caller's own
// rz or sz moves the file, byte for byte: for a CP437 caller, and for a UTF-8 one,
// whose translation steps aside while the node says the protocol program runs.

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "login_board.h"
#include "harness/modem_harness.h"
#include "harness/node_harness.h"
#include "harness/telnet_relay.h"

namespace zun {
namespace {

using namespace login_test;
namespace fs = std::filesystem;

bool HaveLrzsz() { return std::system("command -v rz >/dev/null 2>&1 && command -v sz >/dev/null 2>&1") == 0; }

std::string BinaryData(size_t size) {
  // Every byte value, ZMODEM's escaped ones (CAN, XON, XOFF, DLE) and 0xFF included.
  std::string bytes(size, '\0');
  uint32_t x = 12345;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    bytes[i] = char(i < 256 ? i : (x >> 16) & 0xFF);
  }
  return bytes;
}

// A caller's dialogue over any descriptor (a raw call, a telnet relay's local end),
// read a byte at a time so the protocol program finds its first bytes still there.
struct Dialogue {
  int fd;
  std::string got;
  void Send(const std::string& text) const {
    ssize_t ignored = write(fd, text.data(), text.size());
    (void)ignored;
  }
  bool Expect(const std::string& text, int timeout_ms = 10000) {
    size_t from = got.size();
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
         got.find(text, from) == std::string::npos;) {
      pollfd p{fd, POLLIN, 0};
      if (std::chrono::steady_clock::now() > deadline || poll(&p, 1, 50) < 0) return false;
      char c;
      if (p.revents && read(fd, &c, 1) != 1) return false;
      if (p.revents) got.push_back(c);
    }
    return true;
  }
};

std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(ZUN_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A board with one download area (FILES, level 10), an upload directory, the starter
// board's PROTO.LST with its Zmodem batch files, and a menu of D, U and G.
class TransferZmodem : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz (rz and sz) is not installed";
    MakeLoginBoard(dir);
    dir.SetConfig(1, {"DownloadDirectory[1] = \"FILES\"", "DownloadLevel[1] = 10", "MinTransferSpeed = 2400",
                      "UploadDirectory = \"UPLOAD\""});
    // Prompts up to 150: the transfer's lines use 136-139 and 148.
    std::string prompts;
    for (int k = 1; k <= 150; ++k) prompts += "<" + std::to_string(k) + ">\r\n";
    dir.Write("ZUN1.TXT", prompts);
    john = AddCaller(dir, Caller("JOHN DOE", "SECRET", 20));
    dir.Write("MENU1.DEF", "MAIN.MNU" + std::string(31, ' ') + "MAINX.MNU\r\n" +
                               "D          3     0  Download\r\n" + "U          4     0  Upload\r\n" +
                               kLogOffSlot + "\r\n");
    dir.Write("TEXT/PROTO.LST", SourceFile("board/files/TEXT/PROTO.LST"));
    dir.Write("TEXT/FILE.2", "0\r\n");
    for (const char* batch : {"ZMS.BAT", "ZMR.BAT"}) dir.Write(batch, SourceFile(std::string("board/files/") + batch));
    for (const char* folder : {"FILES", "UPLOAD", "caller"}) fs::create_directory(dir.File(folder));
  }

  // The caller logs in through zunmodem and reaches the menu prompt; paced, zunmodem
  // and the node both run with ZUN_PACE=1 on a clock of that rate.
  void CallAndLogIn(int speed = 19200, bool paced = false, const char* rate = "4") {
    if (paced) setenv("ZUN_PACE", "1", 1);  // zunmodem inherits the test's environment
    setenv("ZUN_CLOCK_RATE", rate, 1);
    bank = std::make_unique<ModemBank>(dir.path(), speed, GetParam());
    unsetenv("ZUN_PACE");
    unsetenv("ZUN_CLOCK_RATE");
    std::map<std::string, std::string> env = ClockAt();
    env["ZUN_CLOCK_RATE"] = rate;
    if (paced) env["ZUN_PACE"] = "1";
    env["ZUN_COM1"] = bank->Com1();
    node = std::make_unique<NodeRun>(dir, std::vector<std::string>{"1"}, env);
    ASSERT_TRUE(node->WaitForText("Ready for calls"));
    caller = std::make_unique<TcpCaller>(bank->port());
    caller->ReadExactly();  // the protocol program's first bytes stay in the socket
    ASSERT_GE(caller->fd(), 0);
    ASSERT_TRUE(caller->Expect("<15>", 10000)) << caller->received();
    caller->Send("JOHN DOE\r");
    ASSERT_TRUE(caller->Expect("<22>", 10000)) << caller->received();
    caller->Send("SECRET\r");
    ASSERT_TRUE(caller->Expect("<30> ", 10000)) << caller->received();
  }
  void LogOff() {
    ASSERT_TRUE(caller->Expect("<30> ", 10000)) << caller->received();
    caller->Send("G\r");
    ASSERT_TRUE(node->WaitForText("Last Caller: JOHN DOE", 10000)) << node->Screen();
  }

  BoardDir dir;
  int john = 0;
  std::unique_ptr<ModemBank> bank;
  std::unique_ptr<NodeRun> node;
  std::unique_ptr<TcpCaller> caller;
};

TEST_P(TransferZmodem, CallerReceivesTheFileWithRzAndTheDownloadIsCounted) {
  const std::string data = BinaryData(40 * 1024 + 77);
  dir.Write("FILES/DATA.BIN", data);
  ASSERT_NO_FATAL_FAILURE(CallAndLogIn());
  caller->Send("D DATA.BIN\r");
  ASSERT_TRUE(caller->Expect("<43> ", 10000)) << caller->received();
  caller->Send("Z\r");
  ASSERT_TRUE(caller->Expect("<138> DATA.BIN via Zmodem <139>\r\n", 10000)) << caller->received();

  EXPECT_EQ(RunOnCall(caller->fd(), dir.File("caller"), {"rz", "-b", "-q"}, "protocol.log", 20000).exit_code, 0) << dir.Read("caller/protocol.log");
  EXPECT_TRUE(dir.Read("caller/DATA.BIN") == data) << "received " << dir.Read("caller/DATA.BIN").size()
                                                   << " bytes of " << data.size();
  ASSERT_TRUE(caller->Expect("<44>\r\n", 10000)) << caller->received();
  ASSERT_NO_FATAL_FAILURE(LogOff());
  EXPECT_EQ(ReadCaller(dir, john).Downloads, 1);
  EXPECT_NE(dir.Read("AUDIT1.TXT").find("Download of FILES\\DATA.BIN at 12:"), std::string::npos)
      << dir.Read("AUDIT1.TXT");
}

TEST_P(TransferZmodem, CallerSendsAFileWithSzAndItIsDescribedInTheList) {
  // sz sends the file under its own name; ZMR.BAT gives it the name the caller typed.
  const std::string data = BinaryData(12 * 1024);
  dir.Write("caller/MINE.BIN", data);
  ASSERT_NO_FATAL_FAILURE(CallAndLogIn());
  caller->Send("U\r");
  ASSERT_TRUE(caller->Expect("<45> ", 10000)) << caller->received();
  caller->Send("new.bin\r");
  ASSERT_TRUE(caller->Expect("(49 Chars max):", 10000)) << caller->received();
  caller->Send("Binary test data\r");
  ASSERT_TRUE(caller->Expect("<49> ", 10000)) << caller->received();
  caller->Send("2\r");
  ASSERT_TRUE(caller->Expect("<43> ", 10000)) << caller->received();
  caller->Send("Z\r");
  ASSERT_TRUE(caller->Expect("<148> NEW.BIN via ZM <139>\r\n", 10000)) << caller->received();

  // A streaming sender: the node takes its bytes only as rz reads them, so the node's
  // receive queue never overflows and the rest waits in the socket.
  EXPECT_EQ(RunOnCall(caller->fd(), dir.File("caller"), {"sz", "-b", "-q", "MINE.BIN"}, "protocol.log", 20000).exit_code, 0)
      << dir.Read("caller/protocol.log") << node->Screen();
  ASSERT_TRUE(caller->Expect("<47>\r\n", 10000)) << caller->received();
  EXPECT_TRUE(dir.Read("UPLOAD/NEW.BIN") == data) << dir.Read("UPLOAD/NEW.BIN").size() << " bytes";
  // The list line is written after the "received" line has gone out.
  ASSERT_NO_FATAL_FAILURE(LogOff());
  EXPECT_EQ(dir.Read("TEXT/FILE.2"), "0\r\nNEW.BIN        12288 01-02-90 Binary test data\r\n");
  EXPECT_EQ(ReadCaller(dir, john).Uploads, 1);
  EXPECT_NE(dir.Read("AUDIT1.TXT").find("Upload of NEW.BIN completed.\r\n"), std::string::npos);
}

TEST_P(TransferZmodem, PacedLinesCarryBothWaysWholeAtEverySpeed) {
  if (std::string(GetParam()) != "cp437") GTEST_SKIP() << "pacing is the same for every character set";
  // Paced, a streaming sz at the caller puts its whole file in its own socket buffers at
  // once: were the upload held to the line's speed, sz would wait for the answer to its
  // last frame longer than its timeout (60 s) whenever the line needs longer than that
  // for the file (20 KB at 2400 bps: 85 s). A download is held back where the board's sz
  // writes. The clock's rate keeps the slow downloads short; an upload's rate is low
  // enough that the line at its speed would need more than sz's 60 s.
  struct Row {
    bool upload;
    int speed;
    const char* rate;
    size_t size;
  };
  const std::vector<Row> rows = {{true, 300, "8", 20 << 10},    {true, 2400, "1", 20 << 10},
                                 {true, 19200, "1", 20 << 10},  {false, 300, "10", 4 << 10},
                                 {false, 2400, "8", 20 << 10},  {false, 19200, "2", 20 << 10}};
  dir.SetConfig(1, {"MinTransferSpeed = 300"});
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.upload ? "upload" : "download") + " at " + std::to_string(row.speed) +
                 ", clock rate " + row.rate);
    const std::string data = BinaryData(row.size);
    dir.Write(row.upload ? "caller/PACED.BIN" : "FILES/PACED.BIN", data);
    ASSERT_NO_FATAL_FAILURE(CallAndLogIn(row.speed, true, row.rate));
    if (row.upload) {
      std::string name = "UP" + std::to_string(row.speed) + ".BIN";
      for (auto [answer, prompt] : std::vector<std::pair<std::string, std::string>>{
               {"U\r", "<45> "}, {name + "\r", "(49 Chars max):"}, {"Paced\r", "<49> "}, {"2\r", "<43> "},
               {"Z\r", " via ZM <139>\r\n"}}) {
        caller->Send(answer);
        ASSERT_TRUE(caller->Expect(prompt, 20000)) << caller->received();
      }
      ProgramRun sz = RunOnCall(caller->fd(), dir.File("caller"), {"sz", "-b", "-q", "PACED.BIN"}, "protocol.log", 120000);
      EXPECT_EQ(sz.exit_code, 0) << dir.Read("caller/protocol.log");
      ASSERT_TRUE(caller->Expect("<47>\r\n", 20000)) << caller->received();
      EXPECT_TRUE(dir.Read("UPLOAD/" + name) == data) << dir.Read("UPLOAD/" + name).size() << " bytes";
    } else {
      fs::remove(dir.File("caller/PACED.BIN"));
      caller->Send("D PACED.BIN\r");
      ASSERT_TRUE(caller->Expect("<43> ", 20000)) << caller->received();
      caller->Send("Z\r");
      ASSERT_TRUE(caller->Expect("<139>\r\n", 20000)) << caller->received();
      ProgramRun rz = RunOnCall(caller->fd(), dir.File("caller"), {"rz", "-b", "-q"}, "protocol.log", 120000);
      EXPECT_EQ(rz.exit_code, 0) << dir.Read("caller/protocol.log");
      EXPECT_TRUE(dir.Read("caller/PACED.BIN") == data) << dir.Read("caller/PACED.BIN").size() << " bytes";
      ASSERT_TRUE(caller->Expect("<44>\r\n", 20000)) << caller->received();
    }
    ASSERT_NO_FATAL_FAILURE(LogOff());
    caller.reset();
    node.reset();
    bank.reset();
  }
}

TEST_P(TransferZmodem, AnUploadFarLargerThanTheQueuesArrivesWholeOverTheRawPortAndTelnet) {
  // sz at the caller streams into the TCP buffers at once; the node takes the bytes as
  // rz reads them, so nothing overflows, and the upload runs at the line's speed.
  const std::string data = BinaryData(20 << 20);
  dir.Write("caller/BIG.BIN", data);
  for (bool telnet : {false, true}) {
    SCOPED_TRACE(telnet ? "telnet" : "raw");
    std::string name = telnet ? "VIATEL.BIN" : "VIARAW.BIN";
    bank = std::make_unique<ModemBank>(dir.path(), 19200, GetParam());
    std::map<std::string, std::string> env = ClockAt();
    env["ZUN_COM1"] = bank->Com1();
    node = std::make_unique<NodeRun>(dir, std::vector<std::string>{"1"}, env);
    // "Ready for calls" shows before the modem set-up too, which drops DTR.
    ASSERT_TRUE(node->WaitForText("Setting up modem") && node->WaitForText("Ready for calls"));
    TcpCaller raw;
    std::unique_ptr<TelnetRelay> relay;
    if (telnet) {
      relay = std::make_unique<TelnetRelay>(bank->telnet_port());
    } else {
      raw.Connect(bank->port());
    }
    Dialogue call{telnet ? relay->local_fd() : raw.fd(), ""};
    ASSERT_GE(call.fd, 0);
    for (auto [prompt, answer] : std::vector<std::pair<std::string, std::string>>{
             {"<15>", "JOHN DOE\r"}, {"<22>", "SECRET\r"}, {"<30> ", "U\r"}, {"<45> ", name + "\r"},
             {"(49 Chars max):", "Big\r"}, {"<49> ", "2\r"}, {"<43> ", "Z\r"}}) {
      ASSERT_TRUE(call.Expect(prompt)) << call.got;
      call.Send(answer);
    }
    ASSERT_TRUE(call.Expect(" via ZM <139>\r\n")) << call.got;
    ProgramRun sz = RunOnCall(call.fd, dir.File("caller"), {"sz", "-b", "-q", "BIG.BIN"}, "protocol.log", 120000);
    EXPECT_EQ(sz.exit_code, 0) << dir.Read("caller/protocol.log");
    ASSERT_TRUE(call.Expect("<47>\r\n")) << call.got;
    EXPECT_TRUE(dir.Read("UPLOAD/" + name) == data) << dir.Read("UPLOAD/" + name).size() << " bytes";
    call.Send("G\r");
    ASSERT_TRUE(node->WaitForText("Last Caller: JOHN DOE", 10000)) << node->Screen();
    node.reset();
    bank.reset();
  }
}

INSTANTIATE_TEST_SUITE_P(Charsets, TransferZmodem, ::testing::Values("cp437", "utf8"),
                         [](const auto& case_info) { return std::string(case_info.param); });

}  // namespace
}  // namespace zun
