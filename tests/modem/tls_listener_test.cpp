// The TLS listeners with openssl's own client: a self-signed certificate made once and
// kept, the sysop's certificate taken and a renewed one read again on SIGHUP (telnets
// and webs alike) while a broken renewal leaves the one in use, and a client that
// speaks no TLS ends only its own connection.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>

#include "harness/modem_harness.h"
#include "tls_caller.h"

namespace zun {
namespace {

// The SHA-256 fingerprint of the certificate the port shows, "" when none came (more
// tries on a machine too busy for the first).
std::string Fingerprint(int port, int tries = 3) {
  ProcessResult r = RunProgram({"/bin/sh", "-c",
                                "openssl s_client -connect 127.0.0.1:" + std::to_string(port) +
                                    " </dev/null 2>/dev/null | openssl x509 -noout -fingerprint -sha256"},
                               10000);
  size_t at = r.output.find('=');
  if (r.exit_code == 0 && at != std::string::npos) return r.output.substr(at + 1);
  if (tries <= 1) return "";
  usleep(500000);
  return Fingerprint(port, tries - 1);
}

void MakeCertificate(const std::string& dir, const std::string& name) {
  ProcessResult r = RunProgram({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                                "-subj", "/CN=" + name, "-keyout", dir + "/" + name + ".key", "-out",
                                dir + "/" + name + ".pem"},
                               20000);
  ASSERT_EQ(r.exit_code, 0) << r.output;
}

void Copy(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to + ".tmp", std::ios::binary);
  out << in.rdbuf();
  out.close();
  ASSERT_EQ(rename((to + ".tmp").c_str(), to.c_str()), 0);
}

TEST(TlsListener, SelfSignedCertificateIsMadeOnceAndKept) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("l1"), "--telnets", "0"}));
  EXPECT_TRUE(d.WaitForLog("made a self-signed TLS certificate"));
  UartPeer uart;  // a call rings instead of being told the lines are busy and let go at once
  ASSERT_TRUE(uart.Connect(d.Path("l1")));
  struct stat st;
  ASSERT_EQ(stat(d.Path("zunmodem_tls_key.pem").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string first = Fingerprint(d.telnets_port);
  ASSERT_NE(first, "");
  // A client that speaks no TLS is let go; the listener goes on.
  TcpCaller junk;
  ASSERT_TRUE(junk.Connect(d.telnets_port));
  junk.Send(std::string(2000, 'x'));
  EXPECT_TRUE(junk.WaitClosed());
  EXPECT_EQ(d.Stop(), 0);
  ASSERT_TRUE(d.Start({"--line", d.Path("l1"), "--telnets", "0"}));
  UartPeer again;
  ASSERT_TRUE(again.Connect(d.Path("l1")));
  EXPECT_EQ(Fingerprint(d.telnets_port), first);
  EXPECT_EQ(d.Log().find("made a self-signed"), std::string::npos);
}

TEST(TlsListener, SighupTakesARenewedCertificateAndABrokenOneLeavesTheOldInUse) {
  ModemDaemon d;
  d.dir = TempDir();
  MakeCertificate(d.dir, "first");
  MakeCertificate(d.dir, "second");
  Copy(d.Path("first.pem"), d.Path("board.pem"));
  Copy(d.Path("first.key"), d.Path("board.key"));
  ASSERT_TRUE(d.Start({"--line", d.Path("l1"), "--telnets", "0", "--webs", "0", "--tls-cert", d.Path("board.pem"),
                       "--tls-key", d.Path("board.key")}));
  UartPeer uart;
  ASSERT_TRUE(uart.Connect(d.Path("l1")));
  std::string first = Fingerprint(d.telnets_port);
  ASSERT_NE(first, "");
  EXPECT_EQ(Fingerprint(d.webs_port), first);

  Copy(d.Path("second.pem"), d.Path("board.pem"));
  Copy(d.Path("second.key"), d.Path("board.key"));
  kill(d.pid, SIGHUP);
  ASSERT_TRUE(d.WaitForLog("read again", 10000)) << d.Log();
  std::string second = Fingerprint(d.telnets_port);
  EXPECT_NE(second, first);
  EXPECT_NE(second, "");
  EXPECT_EQ(Fingerprint(d.webs_port), second);

  Copy(d.Path("first.pem"), d.Path("board.pem"));  // a certificate without its key
  kill(d.pid, SIGHUP);
  ASSERT_TRUE(d.WaitForLog("the certificate in use stays", 10000)) << d.Log();
  EXPECT_EQ(Fingerprint(d.telnets_port), second);
  EXPECT_EQ(Fingerprint(d.webs_port), second);
}

// A finished handshake says only that a TLS client is there, not a telnet caller: one
// that then says nothing rings no line and is closed after the short wait, as a plain
// telnet connection is; one that answers rings.
TEST(TlsListener, TelnetCallerSilentAfterItsHandshakeRingsNothing) {
  ModemDaemon d;
  d.dir = TempDir();
  ASSERT_TRUE(d.Start({"--line", d.Path("l1"), "--telnets", "0"}, 100));
  UartPeer uart;
  ASSERT_TRUE(uart.Connect(d.Path("l1")));
  ASSERT_TRUE(uart.Command("ATE0"));
  TlsCaller silent, talker;
  ASSERT_TRUE(silent.Connect(d.telnets_port)) << d.Log();
  EXPECT_TRUE(silent.WaitClosed(3000));  // 10 s at 100 times the speed
  EXPECT_FALSE(uart.WaitFor("RING", 100));
  std::string calls = d.Calls();
  EXPECT_NE(calls.find("ended: never negotiated"), std::string::npos) << calls;
  EXPECT_EQ(calls.find("rings line"), std::string::npos) << calls;
  ASSERT_TRUE(talker.Connect(d.telnets_port));
  ASSERT_TRUE(talker.Send(std::string("\xff\xfc\x18", 3)));  // WONT TTYPE
  EXPECT_TRUE(uart.WaitFor("RING")) << d.Calls();
}

TEST(TlsListener, SysopsFilesMustBothBeGivenAndReadable) {
  ModemDaemon d;
  d.dir = TempDir();
  ProcessResult r = RunProgram({ZunBinary("zunmodem"), "--line", d.Path("l1"), "--telnets", "0", "--tls-cert",
                                d.Path("none.pem")});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.output.find("--tls-cert needs --tls-key"), std::string::npos) << r.output;
  r = RunProgram({ZunBinary("zunmodem"), "--line", d.Path("l1"), "--telnets", "0", "--tls-cert", d.Path("none.pem"),
                  "--tls-key", d.Path("none.key"), "--log", d.Path("calls.log")});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.output.find("cannot read the TLS certificate"), std::string::npos) << r.output;
  struct stat st;
  EXPECT_NE(stat(d.Path("none.pem").c_str(), &st), 0);  // the sysop's names are never made up
  RemoveTree(d.dir);
}

}  // namespace
}  // namespace zun
