#include "lineproto/line_client.h"

#include "harness/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace zun {
namespace {

// A fake modem end: listens at a temporary path and accepts one client.
struct FakeModem {
  TemporaryDir dir{"zunline"};
  std::string path;
  int listen_fd = -1, peer = -1;

  FakeModem() {
    path = dir.File("line");
    listen_fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, path.c_str());
    EXPECT_EQ(bind(listen_fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(listen(listen_fd, 4), 0);
  }
  ~FakeModem() {
    if (peer >= 0) close(peer);
    close(listen_fd);
  }
  std::vector<LineEvent> ReadEvents(size_t want) {
    LineDecoder d;
    std::vector<LineEvent> out;
    char buf[512];
    while (out.size() < want) {
      ssize_t n = read(peer, buf, sizeof buf);
      if (n <= 0) break;
      FeedLineDecoder(d, buf, size_t(n));
      LineEvent e;
      while (TakeLineEvent(d, e)) out.push_back(e);
    }
    return out;
  }
};

TEST(LineClient, SendsHelloThenTalksBothWaysAndSeesClose) {
  FakeModem modem;
  LineClient client;
  std::string error;
  LineSettings settings{2400, 8, 'N', 1};
  ASSERT_TRUE(LineConnect(client, modem.path, kMcrDtrMask | kMcrRtsMask, settings, error)) << error;
  modem.peer = accept(modem.listen_fd, nullptr, nullptr);
  ASSERT_GE(modem.peer, 0);

  auto hello = modem.ReadEvents(2);
  ASSERT_EQ(hello.size(), 2u);
  EXPECT_EQ(hello[0].kind, LineEventKind::kControl);
  EXPECT_EQ(hello[0].lines, kMcrDtrMask | kMcrRtsMask);
  EXPECT_EQ(hello[1].kind, LineEventKind::kSettings);
  EXPECT_EQ(hello[1].settings.speed_bps, 2400u);

  ASSERT_TRUE(LineSendData(client, "AT\r", 3));
  ASSERT_TRUE(LineSendControl(client, kMcrRtsMask));
  auto sent = modem.ReadEvents(2);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].data, "AT\r");
  EXPECT_EQ(sent[1].lines, kMcrRtsMask);

  std::vector<LineEvent> events;
  EXPECT_EQ(LineReceive(client, events, 0), LineReceiveResult::kTimeout);
  // A frame written in two pieces is only reported once whole.
  std::string frames;
  AppendStatusFrame(frames, kMsrCtsMask | kMsrDsrMask);
  AppendDataFrames(frames, "\r\nOK\r\n", 6);
  ASSERT_EQ(write(modem.peer, frames.data(), 5), 5);
  EXPECT_EQ(LineReceive(client, events, 20), LineReceiveResult::kEvents);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].lines, kMsrCtsMask | kMsrDsrMask);
  ASSERT_EQ(write(modem.peer, frames.data() + 5, frames.size() - 5), ssize_t(frames.size() - 5));
  EXPECT_EQ(LineReceive(client, events, 1000), LineReceiveResult::kEvents);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].data, "\r\nOK\r\n");

  close(modem.peer);
  modem.peer = -1;
  EXPECT_EQ(LineReceive(client, events, 1000), LineReceiveResult::kClosed);
  EXPECT_FALSE(LineSendData(client, "x", 1) && LineSendData(client, "x", 1));
  LineClose(client);
  EXPECT_FALSE(LineIsOpen(client));
}

TEST(LineClient, ConnectFailsWithAReason) {
  LineClient client;
  std::string error;
  EXPECT_FALSE(LineConnect(client, "/nonexistent-dir/line", 1, LineSettings{}, error));
  EXPECT_NE(error.find("/nonexistent-dir/line"), std::string::npos);
  EXPECT_FALSE(LineIsOpen(client));
}

}  // namespace
}  // namespace zun
