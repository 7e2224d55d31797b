// zunmodem's web listener over plain sockets: the fixed list of files, bad requests
// and bad WebSockets that must cost nothing but their own connection, and one call
// from WebSocket to line with CP437 translated both ways.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness/modem_harness.h"
#include "modem/web_server.h"
#include "tls_caller.h"

namespace zun {
namespace {

constexpr char kUpgrade[] =
    "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";

struct WebBank : ::testing::Test {
  ModemDaemon daemon;
  UartPeer uart;
  void SetUp() override {
    daemon.dir = TempDir();
    ASSERT_TRUE(daemon.Start({"--line", daemon.Path("l1") + ":2400", "--web", "0", "--board-name", "Web <Test>"}))
        << daemon.Log();
    ASSERT_TRUE(uart.Connect(daemon.Path("l1")));
    ASSERT_TRUE(uart.Command("ATE0"));
  }
  // One request on its own connection; the whole answer, as the server closed it.
  std::string Get(const std::string& request) {
    TcpCaller c;
    if (!c.Connect(daemon.web_port)) return "";
    c.Send(request);
    c.WaitClosed(3000);
    return c.Unread();
  }
  std::string GetPath(const std::string& path) {
    return Get("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  }
};

std::string Status(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

// A frame from the browser: masked, as a client must.
std::string ClientFrame(uint8_t opcode, const std::string& payload, uint64_t claimed = UINT64_MAX) {
  uint64_t length = claimed == UINT64_MAX ? payload.size() : claimed;
  std::string f(1, char(0x80 | opcode));
  if (length < 126) {
    f += char(0x80 | length);
  } else if (length < 65536) {
    f += char(0x80 | 126);
    f += char(length >> 8);
    f += char(length & 0xFF);
  } else {
    f += char(0x80 | 127);
    for (int shift = 56; shift >= 0; shift -= 8) f += char((length >> shift) & 0xFF);
  }
  const char mask[4] = {0x12, 0x34, 0x56, 0x78};
  f.append(mask, 4);
  for (size_t i = 0; i < payload.size(); ++i) f += char(payload[i] ^ mask[i % 4]);
  return f;
}

// The payloads of the server's frames in bytes (opcode 8, close, shown as "<close N>").
std::string ServerPayloads(const std::string& bytes) {
  std::string out;
  size_t at = 0;
  while (at + 2 <= bytes.size()) {
    uint8_t opcode = uint8_t(bytes[at]) & 0x0F;
    uint64_t length = uint8_t(bytes[at + 1]) & 0x7F;
    size_t head = 2;
    if (length == 126) {
      length = (uint8_t(bytes[at + 2]) << 8) | uint8_t(bytes[at + 3]);
      head = 4;
    } else if (length == 127) {
      return out + "<long frame>";
    }
    if (at + head + length > bytes.size()) break;
    std::string payload = bytes.substr(at + head, length);
    if (opcode == 8) {
      int code = payload.size() >= 2 ? (uint8_t(payload[0]) << 8) | uint8_t(payload[1]) : 0;
      out += "<close " + std::to_string(code) + ">";
    } else {
      out += payload;
    }
    at += head + length;
  }
  return out;
}

// Waits for the server's close frame, answers it as a browser does, and then for the
// server to close the connection (true).
bool CloseHandshake(TcpCaller& c, int timeout_ms = 5000) {
  for (int waited = 0; waited < timeout_ms; waited += 20) {
    if (ServerPayloads(c.Unread()).find("<close") != std::string::npos) {
      c.Send(ClientFrame(8, std::string("\x03\xe8", 2)));
      return c.WaitClosed(timeout_ms);
    }
    if (c.closed()) return false;
    c.Drain(20);
  }
  return false;
}

TEST_F(WebBank, OnlyThePageAndXtermFilesAreServedWithTheirTypes) {
  struct Case {
    std::string path, status, type;
  };
  const std::vector<Case> cases = {
      {"/", "HTTP/1.1 200 OK", "text/html; charset=utf-8"},
      {"/?from=link", "HTTP/1.1 200 OK", "text/html; charset=utf-8"},
      {"/zun.js", "HTTP/1.1 200 OK", "text/javascript; charset=utf-8"},
      {"/xterm.js", "HTTP/1.1 200 OK", "text/javascript; charset=utf-8"},
      {"/xterm.css", "HTTP/1.1 200 OK", "text/css; charset=utf-8"},
      {"/favicon.ico", "HTTP/1.1 404 Not Found", ""},
      {"/ws", "HTTP/1.1 404 Not Found", ""},  // not an upgrade
      {"/../../etc/passwd", "HTTP/1.1 404 Not Found", ""},
      {"/%2e%2e/%2e%2e/etc/passwd", "HTTP/1.1 404 Not Found", ""},
      {"/xterm.js%2f..%2f..%2f..%2fetc%2fpasswd", "HTTP/1.1 404 Not Found", ""},
      {"/%2fetc%2fpasswd", "HTTP/1.1 404 Not Found", ""},
      {"/public/Terminal.js", "HTTP/1.1 404 Not Found", ""},  // a module is only in the bundle
  };
  for (const Case& c : cases) {
    std::string answer = GetPath(c.path);
    EXPECT_EQ(Status(answer), c.status) << c.path;
    if (!c.type.empty()) {
      EXPECT_NE(answer.find("content-type: " + c.type + "\r\n"), std::string::npos) << c.path;
    }
    EXPECT_EQ(answer.find("root:"), std::string::npos) << c.path;
  }
  std::string page = GetPath("/");
  EXPECT_NE(page.find("<title>Web &lt;Test&gt;</title>"), std::string::npos) << page;
  EXPECT_NE(page.find("x-content-type-options: nosniff"), std::string::npos);
  EXPECT_NE(GetPath("/xterm.js").find("window.Terminal = load("), std::string::npos);
  // What is served is the tree's own files as they are, the board's name put in.
  auto tree = [](const std::string& name) {
    std::ifstream in(std::string(ZUN_SOURCE_DIR) + "/src/modem/web/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string page_file = tree("page.html");
  ASSERT_NE(page_file.find("{{board}}"), std::string::npos);
  for (size_t at; (at = page_file.find("{{board}}")) != std::string::npos;) page_file.replace(at, 9, "Web &lt;Test&gt;");
  EXPECT_NE(page.find("\r\n\r\n" + page_file), std::string::npos) << page;
  const std::string script = tree("zun.js");
  ASSERT_GT(script.size(), 1000u);
  EXPECT_NE(GetPath("/zun.js").find("\r\n\r\n" + script), std::string::npos);
  const std::string loader = tree("xterm_loader.js");
  ASSERT_GT(loader.size(), 100u);
  EXPECT_NE(GetPath("/xterm.js").find(loader), std::string::npos);
  EXPECT_EQ(Status(Get("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")),
            "HTTP/1.1 405 Method Not Allowed");
  // HEAD: GET's headers (its length too) and no body.
  const std::string head = Get("HEAD / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(Status(head), "HTTP/1.1 200 OK") << head;
  EXPECT_NE(head.find("content-length: " + std::to_string(page_file.size())), std::string::npos) << head;
  EXPECT_EQ(head.substr(head.find("\r\n\r\n") + 4), "") << head;
}

TEST_F(WebBank, BadRequestsCostOnlyTheirOwnConnection) {
  // A browser that never reads what it asked for, and one that never finishes asking.
  TcpCaller stuck, silent;
  ASSERT_TRUE(stuck.Connect(daemon.web_port));
  int small = 4096;
  setsockopt(stuck.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  std::string pipelined;
  for (int i = 0; i < 20; ++i) pipelined += "GET /xterm.js HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  stuck.Send(pipelined);
  ASSERT_TRUE(silent.Connect(daemon.web_port));
  silent.Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");

  const std::string big_header = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Filler: " + std::string(16000, 'a') + "\r\n\r\n";
  EXPECT_NE(Status(Get(big_header)).substr(0, 9), "HTTP/1.1 2") << "oversized headers are not served";
  std::string k = kUpgrade;
  const std::vector<std::pair<std::string, std::string>> upgrades = {
      {"wrong version", std::string(kUpgrade).replace(k.find("Version: 13"), 11, "Version: 99") + "\r\n"},
      {"no key", std::string(kUpgrade).replace(k.find("Sec-WebSocket-Key"), 45, "") + "\r\n"},
      {"other page's origin", std::string(kUpgrade) + "Origin: http://evil.example\r\n\r\n"},
      {"wrong path", std::string(kUpgrade).replace(0, 7, "GET /wss") + "\r\n"},
  };
  for (const auto& [what, request] : upgrades)
    EXPECT_EQ(Get(request).find("101 Switching Protocols"), std::string::npos) << what;

  // A message over the limit ends that WebSocket (1009) and that call only.
  TcpCaller big;
  ASSERT_TRUE(big.Connect(daemon.web_port));
  big.Send(std::string(kUpgrade) + "\r\n");
  ASSERT_TRUE(big.Expect("101 Switching Protocols"));
  ASSERT_TRUE(big.Expect("\r\n\r\n"));
  ASSERT_TRUE(uart.WaitFor("RING"));
  ASSERT_TRUE(uart.Command("ATA", "CONNECT 2400\r\n"));
  big.Send(ClientFrame(2, std::string(70000, 'x')));
  EXPECT_TRUE(CloseHandshake(big));
  EXPECT_NE(ServerPayloads(big.Unread()).find("<close 1009>"), std::string::npos) << big.Unread();

  // Meanwhile the others are served as before, and the bank stops cleanly.
  EXPECT_EQ(Status(GetPath("/")), "HTTP/1.1 200 OK");
  EXPECT_EQ(daemon.Stop(), 0) << daemon.Log();
}

TEST_F(WebBank, AWebSocketIsACallInUtf8AndTheNodesHangUpClosesIt) {
  TcpCaller browser;
  ASSERT_TRUE(browser.Connect(daemon.web_port));
  browser.Send(std::string(kUpgrade) + "Origin: http://127.0.0.1\r\n\r\n");  // the page's own
  ASSERT_TRUE(browser.Expect("\r\n\r\n"));
  ASSERT_TRUE(uart.WaitFor("RING")) << daemon.Log();
  ASSERT_TRUE(uart.Command("ATA", "CONNECT 2400\r\n"));
  ASSERT_TRUE(uart.WaitStatus(kMsrDcdMask, true));

  uart.Send("\x1b[1;34m\xC9\xCD\xBB caf\x82\r\n");  // a double box corner, "café", in CP437
  std::string want = "\x1b[1;34m╔═╗ café\r\n";
  for (int i = 0; i < 50 && ServerPayloads(browser.Unread()) != want; ++i) browser.Drain(50);
  EXPECT_EQ(ServerPayloads(browser.Unread()), want);

  // Keys from the browser in UTF-8, split across two frames, reach the node as CP437.
  std::string keys = "é█\r";
  browser.Send(ClientFrame(2, keys.substr(0, 1)));
  browser.Send(ClientFrame(2, keys.substr(1)));
  EXPECT_TRUE(uart.WaitFor("\x82\xDB\r")) << uart.received;

  // The node drops DTR: the page is told with a normal close.
  browser.SkipUnread();
  uart.Control(kMcrRtsMask);
  EXPECT_TRUE(CloseHandshake(browser)) << testing::PrintToString(browser.Unread());
  EXPECT_EQ(ServerPayloads(browser.Unread()), "<close 1000>");
  // Written as the link goes, which may be just after the close reached us.
  daemon.WaitForCalls(" ended: ", 5000);
  std::string calls = daemon.Calls();
  EXPECT_NE(calls.find("web 127.0.0.1:" + std::to_string(daemon.web_port) + " from 127.0.0.1:"), std::string::npos)
      << calls;
  EXPECT_NE(calls.find("term xterm 80x25 ended: DTR"), std::string::npos) << calls;
}

// A client that sends its first frame with the handshake, not waiting for the answer
// (browsers wait; other clients need not): the frame is not lost.
TEST_F(WebBank, AFrameSentWithTheHandshakeReachesTheNode) {
  TcpCaller browser;
  ASSERT_TRUE(browser.Connect(daemon.web_port));
  browser.Send(std::string(kUpgrade) + "Origin: http://127.0.0.1\r\n\r\n" + ClientFrame(2, "early"));
  ASSERT_TRUE(browser.Expect("101 Switching Protocols"));
  ASSERT_TRUE(uart.WaitFor("RING")) << daemon.Log();
  ASSERT_TRUE(uart.Command("ATA", "CONNECT 2400\r\n"));
  browser.Send(ClientFrame(2, "late"));
  EXPECT_TRUE(uart.WaitFor("earlylate")) << testing::PrintToString(uart.received);
}

// A client's frames are masked, and a server must fail the connection on one that is
// not (the library alone would take it): its bytes and all after it never reach the
// node, and the call ends as a lost one.
TEST_F(WebBank, AnUnmaskedFrameFailsTheConnection) {
  TcpCaller browser;
  ASSERT_TRUE(browser.Connect(daemon.web_port));
  browser.Send(std::string(kUpgrade) + "Origin: http://127.0.0.1\r\n\r\n");
  ASSERT_TRUE(browser.Expect("\r\n\r\n"));
  ASSERT_TRUE(uart.WaitFor("RING")) << daemon.Log();
  ASSERT_TRUE(uart.Command("ATA", "CONNECT 2400\r\n"));
  browser.Send(ClientFrame(2, "ok"));
  ASSERT_TRUE(uart.WaitFor("ok"));
  browser.Send(std::string("\x82\x04evil") + ClientFrame(2, "more"));
  EXPECT_TRUE(browser.WaitClosed(3000));
  EXPECT_TRUE(uart.WaitFor("NO CARRIER")) << uart.received;
  EXPECT_EQ(uart.received.find("evil"), std::string::npos);
  EXPECT_EQ(uart.received.find("more"), std::string::npos);
  EXPECT_TRUE(daemon.WaitForLog("an unmasked WebSocket frame")) << daemon.Log();
}

// The frames are read where a WebSocket can begin, the first request of a connection:
// one that served a file first is not let open a call.
TEST_F(WebBank, AWebSocketIsOnlyTheFirstRequestOfItsConnection) {
  TcpCaller c;
  ASSERT_TRUE(c.Connect(daemon.web_port));
  c.Send("GET /xterm.css HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + std::string(kUpgrade) +
         "Origin: http://127.0.0.1\r\n\r\n");
  EXPECT_TRUE(c.Expect("HTTP/1.1 200 OK"));
  c.WaitClosed(3000);
  EXPECT_EQ(c.received().find("101 Switching"), std::string::npos) << c.received();
  EXPECT_FALSE(uart.WaitFor("RING", 300));
}

TEST(WebFrames, OnlyMaskedFramesPassAfterAWebSocketRequest) {
  const std::string upgrade = "GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: WebSocket\r\n\r\n";
  const std::string unmasked = "\x82\x01z";
  struct Case {
    const char* name;
    std::string bytes;
    bool passes;
  };
  const std::vector<Case> cases = {
      {"masked frames of each length", upgrade + ClientFrame(2, "a") + ClientFrame(2, std::string(300, 'b')) +
                                           ClientFrame(2, std::string(70000, 'c')) + ClientFrame(8, ""), true},
      {"unmasked after masked", upgrade + ClientFrame(2, std::string(300, 'b')) + unmasked, false},
      {"unmasked close at once", upgrade + std::string("\x88\x00", 2), false},
      {"no WebSocket asked for", "GET / HTTP/1.1\r\nHost: x\r\n\r\n" + unmasked, true},
      {"the word in another header", "GET /websocket HTTP/1.1\r\nX-Upgrade: websocket\r\n\r\n" + unmasked, true},
  };
  for (const Case& c : cases) {
    for (size_t step : {c.bytes.size(), size_t(1), size_t(7)}) {
      BrowserStream stream;
      std::string why;
      bool passes = true;
      for (size_t at = 0; at < c.bytes.size() && passes; at += step)
        passes = CheckBrowserBytes(stream, c.bytes.data() + at, std::min(step, c.bytes.size() - at), why);
      EXPECT_EQ(passes, c.passes) << c.name << ", in pieces of " << step;
    }
  }
}

// A browser that stops reading holds back its own node only; the others are served,
// and its leaving is a dropped carrier.
TEST_F(WebBank, ABrowserThatNeverReadsHoldsBackOnlyItsOwnCall) {
  TcpCaller browser;
  ASSERT_TRUE(browser.Connect(daemon.web_port));
  int small = 4096;
  setsockopt(browser.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  browser.Send(std::string(kUpgrade) + "\r\n");
  ASSERT_TRUE(uart.WaitFor("RING")) << daemon.Log();
  ASSERT_TRUE(uart.Command("ATA", "CONNECT 2400\r\n"));
  const std::string block(4096, '\xDB');  // a full block: three bytes each in UTF-8
  for (int i = 0; i < 100; ++i) uart.Send(block);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Status(GetPath("/xterm.js")), "HTTP/1.1 200 OK") << i;
  browser.Close();
  EXPECT_TRUE(uart.WaitStatus(kMsrDcdMask, false, 5000)) << daemon.Log();
  EXPECT_EQ(daemon.Stop(), 0) << daemon.Log();
}

TEST(WebListener, WithoutXtermItSaysWhatToInstall) {
  ModemDaemon daemon;
  daemon.dir = TempDir();
  daemon.env = {"ZUN_XTERM_DIR=/nonexistent/xterm"};
  EXPECT_FALSE(daemon.Start({"--line", daemon.Path("l1"), "--web", "0"}));
  EXPECT_NE(daemon.Log().find("apt-get install node-xterm"), std::string::npos) << daemon.Log();
}

// xterm.js is bundled when a browser first asks for it: modules gone by then are an
// error of the server, said in the log, not a missing page.
TEST(WebListener, XtermIsReadAtTheFirstAskAndItsLossIsAServerError) {
  ModemDaemon daemon;
  daemon.dir = TempDir();
  const std::string xterm = daemon.Path("xterm");
  std::filesystem::create_directories(xterm + "/public");
  std::ofstream(xterm + "/public/Terminal.js") << "exports.Terminal = 1;\n";
  std::ofstream(xterm + "/xterm.css") << ".xterm {}\n";
  daemon.env = {"ZUN_XTERM_DIR=" + xterm};
  ASSERT_TRUE(daemon.Start({"--line", daemon.Path("l1"), "--web", "0"})) << daemon.Log();
  std::filesystem::remove(xterm + "/xterm.css");
  TcpCaller c;
  ASSERT_TRUE(c.Connect(daemon.web_port));
  c.Send("GET /xterm.js HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  c.WaitClosed(3000);
  EXPECT_EQ(Status(c.Unread()).substr(0, 12), "HTTP/1.1 500") << c.Unread();
  EXPECT_TRUE(daemon.WaitForLog("web: cannot read " + xterm + "/xterm.css")) << daemon.Log();
}

// Fetching the page costs a caller nothing; a WebSocket is a call and counts.
TEST(WebListener, LimitsCountCallsNotPageLoads) {
  ModemDaemon daemon;
  daemon.dir = TempDir();
  ASSERT_TRUE(daemon.Start({"--line", daemon.Path("l1"), "--web", "0", "--per-address", "1", "--rate", "2"}))
      << daemon.Log();
  UartPeer uart;
  ASSERT_TRUE(uart.Connect(daemon.Path("l1")));
  for (int i = 0; i < 70; ++i) {  // more than the web connections held at once, one after another
    TcpCaller page;
    ASSERT_TRUE(page.Connect(daemon.web_port));
    page.Send("GET /xterm.css HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(page.Expect("HTTP/1.1 200 OK")) << i;
  }
  TcpCaller first, second;
  ASSERT_TRUE(first.Connect(daemon.web_port));
  first.Send(std::string(kUpgrade) + "\r\n");
  ASSERT_TRUE(uart.WaitFor("RING")) << daemon.Log();
  ASSERT_TRUE(second.Connect(daemon.web_port));
  second.Send(std::string(kUpgrade) + "\r\n");
  ASSERT_TRUE(second.Expect("\r\n\r\n"));
  EXPECT_TRUE(CloseHandshake(second));
  EXPECT_EQ(ServerPayloads(second.Unread()), "Too many calls from your address at once. Please hang up one first.\r\n<close 1000>");
  EXPECT_FALSE(first.closed());
  // Refused like any other call: logged, and its end logged too.
  daemon.WaitForCalls("ended: refused", 2000);
  std::string calls = daemon.Calls();
  EXPECT_NE(calls.find("refused: Too many calls from your address at once"), std::string::npos) << calls;
  EXPECT_NE(calls.find("ended: refused"), std::string::npos) << calls;
}

TEST(WebListener, OnlyTheBoardsOwnHostNamesAreAnswered) {
  const std::vector<std::string> names = {"bbs.example.org"};
  const std::vector<std::pair<std::string, bool>> cases = {
      {"127.0.0.1", true},         {"127.0.0.1:8023", true},    {"192.0.2.7:80", true},
      {"[::1]", true},             {"[::1]:8023", true},        {"[2001:db8::1]:443", true},
      {"localhost", true},         {"LocalHost:8023", true},    {"localhost.", true},
      {"bbs.example.org", true},   {"BBS.Example.ORG:8443", true}, {"bbs.example.org.:80", true},
      {"", false},                 {"evil.example", false},     {"evil.example:8023", false},
      {"bbs.example.org.evil.example", false}, {"example.org", false}, {"localhost.evil.example", false},
      {"::1", false},              {"[::1", false},             {"[::1]x", false},
      {"[127.0.0.1]", false},      {"127.0.0.1:", false},       {"127.0.0.1:80x", false},
      {"2130706433", false},       {"bbs.example.org:80:80", false}, {"bbs example.org", false},
  };
  for (const auto& [host, allowed] : cases) EXPECT_EQ(WebHostAllowed(host, names), allowed) << host;
  std::string name;
  EXPECT_TRUE(ParseWebName("BBS.Example.org.", name));
  EXPECT_EQ(name, "bbs.example.org");
  for (const char* bad : {"", ".", "bbs.example.org:8023", "a..b", "bbs/x", "http://bbs"})
    EXPECT_FALSE(ParseWebName(bad, name)) << bad;
}

// One request on a connection of its own (plain or TLS): the status line of the answer.
template <class Connection>
std::string StatusOf(int port, const std::string& request) {
  Connection c;
  if (!c.Connect(port)) return std::string();
  c.Send(request);
  c.WaitClosed(3000);
  return Status(c.Unread());
}

// A name pointed at this machine by another site (the browser sends it as Host, and as
// Origin too) is neither served the page nor let open a call; the sysop's names are.
// Over TLS the same.
template <class Connection>
void CheckHostNames(ModemDaemon& daemon, int port, UartPeer& uart, std::unique_ptr<Connection>& browser) {
  auto ask = [&](const std::string& request) { return StatusOf<Connection>(port, request); };
  const std::string rebound = "rebind.evil.example:" + std::to_string(port);
  EXPECT_EQ(ask("GET / HTTP/1.1\r\nHost: " + rebound + "\r\nConnection: close\r\n\r\n"), "HTTP/1.1 403 Forbidden");
  EXPECT_EQ(ask("GET / HTTP/1.1\r\nConnection: close\r\n\r\n"), "HTTP/1.1 403 Forbidden");
  std::string upgrade = std::string(kUpgrade).replace(std::string(kUpgrade).find("127.0.0.1"), 9, rebound);
  EXPECT_NE(ask(upgrade + "Origin: http://" + rebound + "\r\n\r\n").find(" 403 Forbidden"), std::string::npos);
  EXPECT_EQ(ask("GET / HTTP/1.1\r\nHost: bbs.example.org:8023\r\nConnection: close\r\n\r\n"), "HTTP/1.1 200 OK");
  browser = std::make_unique<Connection>();
  ASSERT_TRUE(browser->Connect(port));
  browser->Send(std::string(kUpgrade).replace(std::string(kUpgrade).find("127.0.0.1"), 9, "bbs.example.org") +
                "Origin: https://bbs.example.org\r\n\r\n");
  EXPECT_TRUE(browser->Expect("101 Switching Protocols"));
  EXPECT_TRUE(uart.WaitFor("RING"));
  daemon.WaitForCalls(rebound + " is not", 2000);
  std::string calls = daemon.Calls();
  EXPECT_NE(calls.find(" from 127.0.0.1:"), std::string::npos) << calls;
  EXPECT_NE(calls.find(" refused: Host " + rebound + " is not a name of this board"), std::string::npos) << calls;
  EXPECT_NE(calls.find(" refused: Host (none) is not a name"), std::string::npos) << calls;
}

TEST(WebListener, AnotherNamePointedAtTheBoardIsRefused) {
  ModemDaemon daemon;
  daemon.dir = TempDir();
  ASSERT_TRUE(daemon.Start({"--line", daemon.Path("l1"), "--line", daemon.Path("l2"), "--web", "0", "--webs", "0",
                            "--web-name", "BBS.example.org"}))
      << daemon.Log();
  UartPeer l1, l2;
  ASSERT_TRUE(l1.Connect(daemon.Path("l1")));
  ASSERT_TRUE(l2.Connect(daemon.Path("l2")));
  ASSERT_TRUE(l1.Command("ATE0"));
  ASSERT_TRUE(l2.Command("ATE0"));
  std::unique_ptr<TcpCaller> browser;  // kept on l1 while the TLS one rings l2
  std::unique_ptr<TlsCaller> tls_browser;
  {
    SCOPED_TRACE("web");
    CheckHostNames(daemon, daemon.web_port, l1, browser);
  }
  {
    SCOPED_TRACE("webs");
    CheckHostNames(daemon, daemon.webs_port, l2, tls_browser);
  }
  EXPECT_EQ(daemon.Stop(), 0) << daemon.Log();
}

// Behind a reverse proxy the proxy's X-Forwarded-For names the caller, for the call
// log and the limits alike, but only when the proxy is one the sysop trusts.
TEST(WebListener, ForwardedForFromATrustedProxyNamesTheCaller) {
  for (bool trusted : {false, true}) {
    SCOPED_TRACE(trusted);
    ModemDaemon daemon;
    daemon.dir = TempDir();
    ASSERT_TRUE(daemon.Start({"--line", daemon.Path("l1"), "--web", "0", "--per-address", "1", "--trusted-proxy",
                              trusted ? "127.0.0.0/8" : "10.0.0.1"}))
        << daemon.Log();
    UartPeer uart;
    ASSERT_TRUE(uart.Connect(daemon.Path("l1")));
    ASSERT_TRUE(uart.Command("ATE0"));  // DTR is up by now
    TcpCaller first, second;
    ASSERT_TRUE(first.Connect(daemon.web_port));
    first.Send(std::string(kUpgrade) + "X-Forwarded-For: 192.0.2.1, 198.51.100.7\r\n\r\n");
    ASSERT_TRUE(uart.WaitFor("RING")) << daemon.Log() << daemon.Calls();
    ASSERT_TRUE(second.Connect(daemon.web_port));  // another caller through the same proxy
    second.Send(std::string(kUpgrade) + "X-Forwarded-For: 198.51.100.8\r\n\r\n");
    ASSERT_TRUE(second.Expect("\r\n\r\n"));
    second.Drain(300);
    bool refused = second.Unread().find("Too many calls") != std::string::npos;
    EXPECT_EQ(refused, !trusted);  // untrusted: both are the proxy's own address
    std::string calls = daemon.Calls();
    EXPECT_EQ(calls.find("from 198.51.100.7:0 term xterm 80x25 connected") != std::string::npos, trusted) << calls;
    EXPECT_EQ(calls.find("from 127.0.0.1:") != std::string::npos, !trusted) << calls;
    EXPECT_EQ(calls.find("192.0.2.1"), std::string::npos) << calls;  // what the caller claimed itself
  }
}

}  // namespace
}  // namespace zun
