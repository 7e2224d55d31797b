#include "lineproto/line_tls.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "harness/temp_dir.h"
#include "lineproto/line_protocol.h"
#include "shared/clock.h"

namespace zun {
namespace {

constexpr const char* kHexKey = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";

std::string WriteKeyFile(const TemporaryDir& dir, const std::string& name, const std::string& text, mode_t mode) {
  std::string file = dir.File(name);
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
  close(fd);
  chmod(file.c_str(), mode);
  return file;
}

TEST(LineKey, AcceptsOwnerOnlyHexAndRefusesAnythingElseSayingWhy) {
  TemporaryDir dir("zunlinekey");
  struct Case {
    const char* name;
    std::string text;
    mode_t mode;
    const char* error;  // nullptr: loads
  } cases[] = {
      {"good", std::string(kHexKey) + "\n", 0600, nullptr},
      {"spaced", "0011 2233 4455 6677\n8899 aabb ccdd eeff\n", 0400, nullptr},
      {"readable", std::string(kHexKey) + "\n", 0640, "other accounts may read it"},
      {"short", "00112233445566778899aabbccddee\n", 0600, "needs 16 to 48 bytes"},
      {"odd", std::string(kHexKey) + "0\n", 0600, "needs 16 to 48 bytes"},
      {"letters", "this is not a key at all, not hex\n", 0600, "not hex digits"},
  };
  for (const Case& c : cases) {
    LineKey key;
    std::string error;
    bool ok = LoadLineKey(WriteKeyFile(dir, c.name, c.text, c.mode), key, error);
    if (!c.error) {
      EXPECT_TRUE(ok) << c.name << ": " << error;
      EXPECT_EQ(key.bytes.size(), std::string(c.name) == "good" ? 32u : 16u) << c.name;
    } else {
      EXPECT_FALSE(ok) << c.name;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
  }
  LineKey key;
  std::string error;
  EXPECT_FALSE(LoadLineKey(dir.File("missing"), key, error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST(TlsLineAddress, TakesHostPortAndLineNameOnly) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    const char* port;
    const char* line;
  } cases[] = {
      {"tls:10.0.0.5:7300/line2", true, "10.0.0.5", "7300", "line2"},
      {"tls:[::1]:7300/line3", true, "::1", "7300", "line3"},
      {"tls:bbs.example.org:1/node-1", true, "bbs.example.org", "1", "node-1"},
      {"tls:10.0.0.5:7300", false, "", "", ""},
      {"tls:10.0.0.5:7300/", false, "", "", ""},
      {"tls:10.0.0.5/line2", false, "", "", ""},
      {"tls::7300/line2", false, "", "", ""},
      {"tls:10.0.0.5:0/line2", false, "", "", ""},
      {"tls:10.0.0.5:70000/line2", false, "", "", ""},
      {"tls:10.0.0.5:73x/line2", false, "", "", ""},
      {"tls:10.0.0.5:7300/../line2", false, "", "", ""},
      {"line:/tmp/line2.sock", false, "", "", ""},
  };
  for (const Case& c : cases) {
    TlsLineAddress a;
    std::string error;
    EXPECT_EQ(ParseTlsLineAddress(c.text, a, error), c.ok) << c.text << ": " << error;
    if (!c.ok) continue;
    EXPECT_EQ(a.host, c.host) << c.text;
    EXPECT_EQ(a.port, c.port) << c.text;
    EXPECT_EQ(a.line, c.line) << c.text;
  }
  EXPECT_EQ(LineNameOfPath("/srv/bbs/lines/line2.sock"), "line2");
  EXPECT_EQ(LineNameOfPath("modem"), "modem");
}

// Both ends of a TLS connection over a socket pair, the handshake done on the keys given.
struct TlsPair {
  LineKey server_key, client_key;
  SSL_CTX *server_ctx = nullptr, *client_ctx = nullptr;
  SSL *server = nullptr, *client = nullptr;
  int fds[2] = {-1, -1};
  bool server_ok = false, client_ok = false;
  std::string server_error, client_error;

  TlsPair(const std::vector<uint8_t>& skey, const std::vector<uint8_t>& ckey) {
    server_key.bytes = skey;
    client_key.bytes = ckey;
    std::string error;
    server_ctx = MakeLineTlsServerContext(server_key, error);
    client_ctx = MakeLineTlsClientContext(client_key, error);
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds);
    server = SSL_new(server_ctx);
    client = SSL_new(client_ctx);
    SSL_set_fd(server, fds[0]);
    SSL_set_fd(client, fds[1]);
    int64_t deadline = RealNowUs() + 5000000;
    std::thread t([&] { client_ok = LineTlsConnect(client, deadline, client_error); });
    server_ok = LineTlsAccept(server, deadline, server_error);
    t.join();
  }
  ~TlsPair() {
    SSL_free(server);
    SSL_free(client);
    SSL_CTX_free(server_ctx);
    SSL_CTX_free(client_ctx);
    for (int fd : fds)
      if (fd >= 0) close(fd);
  }
};

TEST(LineTls, OnlyTheSameKeyGetsThroughTheHandshake) {
  std::vector<uint8_t> key(32, 7), other(32, 8);
  TlsPair same(key, key);
  EXPECT_TRUE(same.server_ok) << same.server_error;
  EXPECT_TRUE(same.client_ok) << same.client_error;
  TlsPair wrong(key, other);
  EXPECT_FALSE(wrong.server_ok);
  EXPECT_FALSE(wrong.client_ok);
}

TEST(LineTls, ABrokenConnectionPassesOnlyWholeFramesToTheLine) {
  std::vector<uint8_t> key(32, 7);
  TlsPair tls(key, key);
  ASSERT_TRUE(tls.server_ok && tls.client_ok);
  int local[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, local), 0);
  std::string whole, frames;
  AppendDataFrames(whole, "hello", 5);
  AppendDataFrames(frames, "world", 5);
  frames = whole + frames.substr(0, 5);  // the next frame cut in its payload
  ASSERT_TRUE(LineTlsWriteAll(tls.client, tls.fds[1], frames, RealNowUs() + 2000000));
  LineRelayEnd end = LineRelayEnd::kStopped;
  std::thread relay([&] { end = RelayLineTls(tls.server, tls.fds[0], local[0], -1, true); });
  shutdown(tls.fds[1], SHUT_RDWR);  // no TLS goodbye: the network failed
  relay.join();
  EXPECT_EQ(end, LineRelayEnd::kBroken);
  close(local[0]);
  std::string got;
  char buf[256];
  for (ssize_t n; (n = read(local[1], buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
  close(local[1]);
  EXPECT_EQ(got, whole);
}

TEST(LineTls, TheLocalEndClosingSendsWhatItWroteThenAGoodbye) {
  std::vector<uint8_t> key(32, 7);
  TlsPair tls(key, key);
  ASSERT_TRUE(tls.server_ok && tls.client_ok);
  int local[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, local), 0);
  std::string last(300000, 'x');  // more than the relay holds at once
  ASSERT_EQ(write(local[1], last.data(), 100000), 100000);
  std::thread writer([&] {
    size_t off = 100000;
    while (off < last.size()) off += size_t(write(local[1], last.data() + off, last.size() - off));
    close(local[1]);
  });
  LineRelayEnd end = LineRelayEnd::kStopped;
  std::thread relay([&] { end = RelayLineTls(tls.client, tls.fds[1], local[0], -1, false); });
  std::string got;
  int64_t deadline = RealNowUs() + 10000000;
  while (RealNowUs() < deadline) {
    char buf[16384];
    int r = SSL_read(tls.server, buf, sizeof buf);
    if (r > 0) {
      got.append(buf, size_t(r));
      continue;
    }
    int e = SSL_get_error(tls.server, r);
    if (e == SSL_ERROR_ZERO_RETURN) break;  // the goodbye
    if (e != SSL_ERROR_WANT_READ) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  writer.join();
  relay.join();
  close(local[0]);
  EXPECT_EQ(end, LineRelayEnd::kLocalClosed);
  EXPECT_EQ(got.size(), last.size());
  EXPECT_EQ(SSL_get_shutdown(tls.server) & SSL_RECEIVED_SHUTDOWN, SSL_RECEIVED_SHUTDOWN);
}

}  // namespace
}  // namespace zun
