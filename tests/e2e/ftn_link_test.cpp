// Two boards linked through the network on loopback, each with its own binkd and
// zunftn: B is A's hub. Callers post and read through zunmodem as callers do; the mail
// goes A scan, A poll (binkd to B's binkd), B toss, and back the same way.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "login_board.h"
#include "harness/child_process.h"
#include "harness/modem_harness.h"
#include "harness/node_harness.h"
#include "shared/bytes.h"

namespace zun {
namespace {

using namespace login_test;
namespace fs = std::filesystem;

struct BaseMessage {
  int32_t number = 0;
  std::string to, from, subject;
  uint8_t status = 0;
  int32_t reply_to = 0;
  std::vector<std::string> lines;
};

// Base n of a board, read from its files as they lie.
std::vector<BaseMessage> ReadBase(const BoardDir& dir, int n) {
  std::string mes = dir.Read("M" + std::to_string(n) + ".MES");
  std::string txt = dir.Read("M" + std::to_string(n) + ".TXT");
  std::vector<BaseMessage> out;
  for (size_t at = 0; at + 161 <= mes.size(); at += 161) {
    const uint8_t* h = reinterpret_cast<const uint8_t*>(mes.data() + at);
    BaseMessage m;
    m.number = GetI32(h);
    m.to = GetPString(h + 4, 40);
    m.from = GetPString(h + 45, 40);
    m.subject = GetPString(h + 86, 40);
    m.status = h[127];
    m.reply_to = GetI32(h + 147);
    for (int32_t k = GetI32(h + 153); k < GetI32(h + 157); ++k)
      if (size_t(k + 1) * 81 <= txt.size())
        m.lines.push_back(GetPString(reinterpret_cast<const uint8_t*>(txt.data()) + size_t(k) * 81, 80));
    out.push_back(m);
  }
  return out;
}

std::vector<std::string> Visible(const BaseMessage& m) {
  std::vector<std::string> v;
  for (const std::string& l : m.lines)
    if (!l.empty() && l[0] != '\x01' && l.rfind("SEEN-BY:", 0) != 0) v.push_back(l);
  return v;
}

// Messages laid into an empty base n by hand, as callers' saves leave them.
void WriteByHand(const BoardDir& dir, int n, const std::string& from,
                 const std::vector<std::vector<std::string>>& messages) {
  std::string mes, txt;
  for (const std::vector<std::string>& lines : messages) {
    uint8_t h[161] = {};
    PutI32(h, int32_t(mes.size() / 161 + 1));
    PutPString(h + 4, 40, "ALL");
    PutPString(h + 45, 40, from);
    PutPString(h + 86, 40, "Bulk " + std::to_string(mes.size() / 161 + 1));
    PutPString(h + 129, 8, "01-02-27");
    PutPString(h + 138, 8, "12:00:00");
    PutI32(h + 153, int32_t(txt.size() / 81));
    PutI32(h + 157, int32_t(txt.size() / 81 + lines.size()));
    mes.append(reinterpret_cast<char*>(h), sizeof h);
    for (const std::string& l : lines) {
      uint8_t r[81] = {};
      PutPString(r, 80, l);
      txt.append(reinterpret_cast<char*>(r), sizeof r);
    }
  }
  dir.Write("M" + std::to_string(n) + ".TXT", txt);
  dir.Write("M" + std::to_string(n) + ".MES", mes);
}

// One board of the pair: bases 1 (the echo area FSX_GEN), 2 (netmail) and 3 (bad
// mail), a menu to choose and read and enter them, a caller, and BOARD.INI.
struct LinkedBoard {
  BoardDir dir;
  ChildProcess binkd;

  void Make(const std::string& caller, const std::string& password, const std::string& ini) {
    MakeLoginBoard(dir);
    std::string prompts;
    for (int k = 1; k <= 150; ++k) prompts += "<" + std::to_string(k) + ">\r\n";
    dir.Write("ZUN1.TXT", prompts);
    dir.Write("MENU1.DEF", "MAIN.MNU" + std::string(31, ' ') + "MAINX.MNU\r\n" +
                               MenuSlot("J", 12, "Echo area", "1") + "\r\n" + MenuSlot("N", 12, "Netmail", "2") +
                               "\r\n" + MenuSlot("R", 11, "Read", "") + "\r\n" + MenuSlot("E", 10, "Enter", "") +
                               "\r\n" + kLogOffSlot + "\r\n");
    for (int n = 1; n <= 3; ++n) {
      std::string b = std::to_string(n);
      dir.Write("M" + b + ".MES", "");
      dir.Write("M" + b + ".TXT", "");
      dir.Write("M" + b + ".USR", "BASE " + b + "\r\n");
      dir.Write("M" + b + ".LMR", std::string(100 * 4, '\0'));
      dir.Write("TEXT/TEXT." + b, "Base " + b + "\r\n");
    }
    AddCaller(dir, Caller("SYSOP", "SYS", 99));
    AddCaller(dir, Caller(caller, password, 20));
    dir.Write("BOARD.INI", ini);
  }

  int Zunftn(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {BinaryPath("tools/zunftn")};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunQuietly(argv, dir.path());
  }

  // binkd answering calls, as the sysop runs it beside the board.
  void StartBinkd() {
    ASSERT_EQ(Zunftn({"binkd-config"}), 0);
    ASSERT_TRUE(binkd.Start({"binkd", "-s", "-q", "FTN/binkd.conf"}, ChildOptions().InDir(dir.path())));
  }

  ~LinkedBoard() { binkd.Stop(SIGTERM, 5000); }
};

std::string Ini(const std::string& name, const std::string& address, int listen, const std::string& link_name,
                const std::string& link, const std::string& host) {
  return "[board]\nname = " + name + "\n[ftn]\naddresses = " + address + "\norigin = " + name +
         " on loopback\nnetmail_base = 2\nbad_base = 3\nbinkd_port = " + std::to_string(listen) +
         "\n[uplink " + link_name + "]\naddress = " + link + "\n" + (host.empty() ? "" : "host = " + host + "\n") +
         "session_password = sesame\npacket_password = PKT\n[area FSX_GEN]\nbase = 1\nuplinks = " + link_name + "\n";
}

// A call to a board's zunmodem, logged in and at the menu.
struct Call {
  ModemBank& bank;
  TcpCaller caller;
  explicit Call(ModemBank& b) : bank(b), caller(b.port()) {}
  bool Login(const std::string& name, const std::string& password) {
    if (!caller.Expect("<15>", 15000)) return false;
    caller.Send(name + "\r");
    if (!caller.Expect("<22>")) return false;
    caller.Send(password + "\r");
    return caller.Expect("<30>", 10000);
  }
  // A menu key and the answers to what follows, prompt by prompt.
  bool Steps(const std::vector<std::pair<std::string, std::string>>& steps) {
    for (const auto& [prompt, answer] : steps) {
      if (!caller.Expect(prompt, 10000)) {
        ADD_FAILURE() << "no \"" << prompt << "\" in:\n" << caller.Unread();
        return false;
      }
      caller.Send(answer);
    }
    return true;
  }
  bool Join(const std::string& key) { return Steps({{"", key + "\r"}, {"<1>", " "}, {"<30>", ""}}); }
};

// A call to the board's node through its own zunmodem: the caller logged in, the
// steps run, the node left at its waiting screen again.
template <typename Steps>
void OnCall(const BoardDir& dir, const std::map<std::string, std::string>& clock, const std::string& name,
            const std::string& password, Steps steps) {
  ModemBank bank(dir.path());
  std::map<std::string, std::string> env = clock;
  env["ZUN_COM1"] = bank.Com1();
  NodeRun node(dir, {"1"}, env);
  ASSERT_TRUE(node.WaitForText("Ready for calls", 15000));
  Call call(bank);
  ASSERT_TRUE(call.Login(name, password));
  steps(call);
  call.caller.WaitClosed(10000);
  node.WaitForText("Ready for calls", 15000);
}

class FtnLink : public ::testing::Test {
 protected:
  void SetUp() override {
    int b_port = FreePort();
    a.Make("JOHN DOE", "SECRET", Ini("Board A", "21:1/999", 0, "hub", "21:1/100", "127.0.0.1:" + std::to_string(b_port)));
    b.Make("MARY ROE", "MARY", Ini("Board B", "21:1/100", b_port, "a", "21:1/999", ""));
    b.StartBinkd();
  }
  // A's mail to B: scan, poll (binkd sends, receives and the toss follows), B's toss.
  void AToB() {
    ASSERT_EQ(a.Zunftn({"scan"}), 0);
    ASSERT_EQ(a.Zunftn({"poll", "hub"}), 0);
    ASSERT_EQ(b.Zunftn({"toss"}), 0);
  }
  void BToA() {
    ASSERT_EQ(b.Zunftn({"scan"}), 0);
    ASSERT_EQ(a.Zunftn({"poll"}), 0);  // A calls; B's binkd gives it what waits for it
  }
  const std::map<std::string, std::string> clock = ClockAt("2027-01-02T12:00:00");
  LinkedBoard a, b;
};

TEST_F(FtnLink, APostTravelsToTheHubAndItsReplyComesBackInThread) {
  const std::string art = "\xC9\xCD\xCD\xBB caf\x82 na\xEFve \xDB\xB2\xB1\xB0";
  OnCall(a.dir, clock, "JOHN DOE", "SECRET", [&](Call& call) {
    ASSERT_TRUE(call.Join("J"));
    ASSERT_TRUE(call.Steps({{"", "E\r"}, {"<56>", "ALL\r"}, {"<60>", "Hello hub\r"}, {"<61>", "N\r"},
                            {"1:", "Greetings from A\r"}, {"2:", art + "\r"}, {"3:", "\r"}, {"<65>", "S\r"},
                            {"Saved.", ""}, {"<30>", ""}}));
    // Netmail to a caller of B, from the netmail base.
    ASSERT_TRUE(call.Join("N"));
    ASSERT_TRUE(call.Steps({{"", "E\r"}, {"<56>", "MARY ROE@21:1/100\r"}, {"<58>", "Y\r"}, {"<60>", "Private\r"},
                            {"<61>", "Y\r"}, {"1:", "Only for Mary\r"}, {"2:", "\r"}, {"<65>", "S\r"},
                            {"Saved.", ""}, {"<30>", "G\r"}}));
  });
  AToB();
  std::vector<BaseMessage> echo = ReadBase(b.dir, 1);
  ASSERT_EQ(echo.size(), 1u);
  EXPECT_EQ(echo[0].subject, "Hello hub");
  EXPECT_EQ(Visible(echo[0]), (std::vector<std::string>{"Greetings from A", art, "--- ZUN",
                                                         " * Origin: Board A on loopback (21:1/999)"}));
  std::vector<BaseMessage> netmail = ReadBase(b.dir, 2);
  ASSERT_EQ(netmail.size(), 1u);
  EXPECT_EQ(netmail[0].to, "MARY ROE");
  EXPECT_EQ(netmail[0].status, 1);  // private
  EXPECT_EQ(Visible(netmail[0])[0], "Only for Mary");

  // On B a caller reads it (no kludge on the screen, the origin shown) and replies.
  OnCall(b.dir, clock, "MARY ROE", "MARY", [&](Call& call) {
    ASSERT_TRUE(call.Join("J"));
    ASSERT_TRUE(call.Steps({{"", "R\r"}, {"<68>", "1\r"}, {"Origin: Board A on loopback (21:1/999)", ""}}));
    call.caller.Expect("<68>");
    std::string shown = call.caller.received();
    EXPECT_NE(shown.find(art), std::string::npos);
    EXPECT_EQ(shown.find("MSGID"), std::string::npos);
    EXPECT_EQ(shown.find("SEEN-BY"), std::string::npos);
    EXPECT_EQ(shown.find('\x01'), std::string::npos);
    ASSERT_TRUE(call.Steps({{"", "R\r"}, {"<61>", "N\r"}, {"1:", "Welcome to the net\r"},
                            {"2:", "\r"}, {"<65>", "S\r"}, {"Saved.", ""}}));
    call.caller.Send("Q\r");
    ASSERT_TRUE(call.caller.Expect("<30>"));
    call.caller.Send("G\r");
  });
  BToA();
  std::vector<BaseMessage> back = ReadBase(a.dir, 1);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].from, "MARY ROE");
  EXPECT_EQ(back[1].reply_to, 1);  // the thread kept
  EXPECT_EQ(Visible(back[1])[0], "Welcome to the net");
  EXPECT_EQ(ReadBase(b.dir, 1).size(), 2u);  // the hub keeps it once; nothing came back to it
}

TEST_F(FtnLink, AThousandMessagesArriveOnceAndTheirBytesUnchanged) {
  std::vector<std::vector<std::string>> sent;
  for (int k = 1; k <= 1000; ++k)
    sent.push_back({"Message " + std::to_string(k) + " \xB3\xC4\xC5\xDA\xBF\xC0\xD9",
                    "\x80\x81\x82\x83\x84\x85\x86\x87 \xE1\xE2\xE3 \xF8\xF9\xFD"});
  WriteByHand(a.dir, 1, "JOHN DOE", sent);
  ASSERT_EQ(a.Zunftn({"scan"}), 0);
  // The bundle as it left, to toss it a second time.
  std::string bundle;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(a.dir.File("FTN/OUTBOUND")))
    if (e.path().extension().string().size() == 4 && e.path().extension().string()[3] == '0')
      bundle = e.path().string();
  ASSERT_FALSE(bundle.empty());
  fs::copy_file(bundle, a.dir.File("copy.bundle"));
  ASSERT_EQ(a.Zunftn({"poll", "hub"}), 0);
  ASSERT_EQ(b.Zunftn({"toss"}), 0);
  std::vector<BaseMessage> got = ReadBase(b.dir, 1);
  ASSERT_EQ(got.size(), 1000u);
  std::set<std::string> subjects;
  for (size_t k = 0; k < got.size(); ++k) {
    subjects.insert(got[k].subject);
    std::vector<std::string> v = Visible(got[k]);
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(v.begin(), v.begin() + 2), sent[k]) << k;
  }
  EXPECT_EQ(subjects.size(), 1000u);
  fs::copy_file(a.dir.File("copy.bundle"), b.dir.File("FTN/INBOUND/" + fs::path(bundle).filename().string()));
  ASSERT_EQ(b.Zunftn({"toss"}), 0);
  EXPECT_EQ(ReadBase(b.dir, 1).size(), 1000u);
  EXPECT_TRUE(ReadBase(b.dir, 3).empty());
}

}  // namespace
}  // namespace zun
