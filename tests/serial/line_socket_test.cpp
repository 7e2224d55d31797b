// COM1 wired to a fake zunmodem over a real Unix socket, speaking the line protocol.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "lineproto/line_client.h"
#include "lineproto/line_protocol.h"
#include "pc/com_backends.h"
#include "pc/idle.h"
#include "serial_test_support.h"

namespace zun {
namespace {

// Listens at a line path; each client that connects gets the status report, and
// what clients send is collected as events.
class FakeModem {
 public:
  FakeModem() {
    char tmpl[] = "/tmp/zun_line_XXXXXX";
    dir_ = mkdtemp(tmpl);
    path_ = dir_ + "/line1";
    Listen();
    thread_ = std::thread([this] { Run(); });
  }
  ~FakeModem() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    thread_.join();
    if (client_fd_ >= 0) close(client_fd_);
    close(listen_fd_);
    unlink(path_.c_str());
    rmdir(dir_.c_str());
  }
  const std::string& path() const { return path_; }

  void SetStatus(uint8_t lines) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = lines;
    std::string frame;
    AppendStatusFrame(frame, lines);
    SendLocked(frame);
  }
  void SendData(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string frames;
    AppendDataFrames(frames, bytes.data(), bytes.size());
    SendLocked(frames);
  }
  // zunmodem stopping and starting again: a new socket at the same path.
  void Restart() {
    std::lock_guard<std::mutex> lock(mutex_);
    close(client_fd_);
    client_fd_ = -1;
    close(listen_fd_);
    unlink(path_.c_str());
    Listen();
  }
  int connections() {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
  }
  // Waits for the next event of this kind and takes it (and all events before it).
  bool Next(LineEventKind kind, LineEvent* out, int timeout_ms = 3000) {
    std::unique_lock<std::mutex> lock(mutex_);
    bool found = cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
      for (const LineEvent& e : events_)
        if (e.kind == kind) return true;
      return false;
    });
    if (!found) return false;
    while (events_.front().kind != kind) events_.erase(events_.begin());
    *out = events_.front();
    events_.erase(events_.begin());
    return true;
  }
  // All data bytes received so far.
  std::string TakeData() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string data;
    std::vector<LineEvent> rest;
    for (const LineEvent& e : events_) {
      if (e.kind == LineEventKind::kData)
        data += e.data;
      else
        rest.push_back(e);
    }
    events_ = rest;
    return data;
  }

 private:
  void Listen() {
    listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path_.c_str());
    EXPECT_EQ(bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(listen(listen_fd_, 4), 0);
  }
  void SendLocked(const std::string& bytes) {
    if (client_fd_ < 0) return;
    EXPECT_EQ(send(client_fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  }
  void Run() {
    for (;;) {
      pollfd fds[2] = {{-1, POLLIN, 0}, {-1, POLLIN, 0}};
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) return;
        fds[0].fd = listen_fd_;
        fds[1].fd = client_fd_;
      }
      if (poll(fds, 2, 10) <= 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      if (fds[0].fd == listen_fd_ && (fds[0].revents & POLLIN)) {
        if (client_fd_ >= 0) close(client_fd_);  // the newest client wins
        client_fd_ = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        decoder_ = LineDecoder{};
        ++connections_;
        std::string frame;
        AppendStatusFrame(frame, status_);
        SendLocked(frame);
        continue;
      }
      if (client_fd_ >= 0 && fds[1].fd == client_fd_ && fds[1].revents) {
        char buf[4096];
        ssize_t n = recv(client_fd_, buf, sizeof buf, 0);
        if (n <= 0) {
          close(client_fd_);
          client_fd_ = -1;
          continue;
        }
        FeedLineDecoder(decoder_, buf, size_t(n));
        LineEvent event;
        while (TakeLineEvent(decoder_, event)) events_.push_back(event);
        cv_.notify_all();
      }
    }
  }

  std::string dir_, path_;
  int listen_fd_ = -1;
  int client_fd_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool stop_ = false;
  uint8_t status_ = kComLineCts | kComLineDsr | kComLineDcd;
  int connections_ = 0;
  LineDecoder decoder_;
  std::vector<LineEvent> events_;
};

class LineSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ComClose(false);
    for (int port = 2; port <= 4; ++port) AttachComBackend(port, nullptr);
    ComConfigure(false, 0, false, false, false);
    ComInit(0, 0, 0, 0, 0);
  }
  void TearDown() override {
    ComClose(false);
    AttachComBackend(1, nullptr);
  }
  FakeModem modem_;
};

TEST_F(LineSocketTest, ACallGoesBothWaysAndTheCarrierFollowsTheModem) {
  AttachComBackend(1, MakeLineBackend(modem_.path()));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(modem_.connections(), 0);  // not before the program programs the port

  ASSERT_TRUE(ComOpen(1, 19200, 'N', 8, 1));
  EXPECT_TRUE(ComCarrier());  // the modem's first report was waited for
  LineEvent event;
  ASSERT_TRUE(modem_.Next(LineEventKind::kControl, &event));
  EXPECT_EQ(event.lines, kComOutDtr | kComOutRts | kComOutOut2);  // DTR never went low
  ASSERT_TRUE(modem_.Next(LineEventKind::kSettings, &event));
  EXPECT_EQ(event.settings.speed_bps, 19200u);
  EXPECT_EQ(event.settings.data_bits, 8);
  EXPECT_EQ(event.settings.parity, 'N');

  modem_.SendData(std::string("hello\xff\x00" "caller", 13));
  std::string got;
  EXPECT_TRUE(WaitUntil([&] {
    got += TakeReceived();
    return got.size() >= 13;
  }));
  EXPECT_EQ(got, std::string("hello\xff\x00" "caller", 13));

  ComSendString("welcome");
  std::string sent;
  EXPECT_TRUE(WaitUntil([&] {
    sent += modem_.TakeData();
    return sent.size() >= 7;
  }));
  EXPECT_EQ(sent, "welcome");

  ComSetLine(1, 2400, 'E', 7, 1);
  ASSERT_TRUE(modem_.Next(LineEventKind::kSettings, &event));
  EXPECT_EQ(event.settings.speed_bps, 2400u);
  EXPECT_EQ(event.settings.data_bits, 7);
  EXPECT_EQ(event.settings.parity, 'E');

  modem_.SetStatus(kComLineCts | kComLineDsr);
  EXPECT_TRUE(WaitUntil([] { return !ComCarrier(); }));
  ComClose(true);
  ASSERT_TRUE(modem_.Next(LineEventKind::kControl, &event));
  EXPECT_EQ(event.lines, 0);
}

TEST_F(LineSocketTest, TheProgramsOutputLeavesInRunsWholeAndInOrder) {
  AttachComBackend(1, MakeLineBackend(modem_.path()));
  ASSERT_TRUE(ComOpen(1, 19200, 'N', 8, 1));
  LineEvent event;
  ASSERT_TRUE(modem_.Next(LineEventKind::kSettings, &event));

  // A run written before the program waits goes out in a few frames, not a frame for
  // every few bytes (a slow build may take longer than the hold's 2 ms backstop).
  std::string run;
  for (int k = 0; k < 200; ++k) run += char(k);
  ComSendString(run);
  IdleWait(1);
  std::string arrived;
  int frames = 0;
  while (arrived.size() < run.size() && modem_.Next(LineEventKind::kData, &event)) {
    arrived += event.data;
    ++frames;
  }
  EXPECT_EQ(arrived, run);
  EXPECT_LE(frames, 10);

  // Output the program never waits after still leaves soon: here while it spins.
  ComSendString("late");
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (std::chrono::steady_clock::now() < until) {
  }
  EXPECT_EQ(modem_.TakeData(), "late");

  // More than the send queue holds, with no wait between: every byte, in order.
  std::string many;
  for (int k = 0; k < 5000; ++k) many += char('a' + k % 26);
  ComSendString(many);
  std::string sent;
  EXPECT_TRUE(WaitUntil([&] {
    sent += modem_.TakeData();
    return sent.size() >= many.size();
  }));
  EXPECT_EQ(sent, many);

  // The last words before a hang-up reach the modem before the hang-up does.
  ComSendString("goodbye");
  ComModemControlOff();
  ASSERT_TRUE(modem_.Next(LineEventKind::kData, &event));
  EXPECT_EQ(event.data, "goodbye");
  ASSERT_TRUE(modem_.Next(LineEventKind::kControl, &event));  // not taken away by the data
  EXPECT_EQ(event.lines, 0);
}

// The program hangs up while the caller's bytes still wait for the UART (at 2400 bps):
// they are dropped, and so is what was already on its way before the modem's report
// that the carrier is gone; the modem's words after it (the next RING) come at once.
TEST_F(LineSocketTest, TheBytesOfACallThatEndedAreDroppedAtTheHangUp) {
  AttachComBackend(1, MakeLineBackend(modem_.path()));
  ASSERT_TRUE(ComOpen(1, 2400, 'N', 8, 1));
  ASSERT_TRUE(ComCarrier());
  modem_.SendData(std::string(4000, 'p'));  // 16 s at 2400 bps
  std::string got;
  ASSERT_TRUE(WaitUntil([&] {
    got += TakeReceived();
    return !got.empty();
  }));
  // The node's hang-up, and its port opened again at once for the next call.
  ComModemControlOff();
  ComClose(true);
  ASSERT_TRUE(ComOpen(1, 2400, 'N', 8, 1));
  modem_.SendData(std::string(2000, 'p'));  // sent before the modem saw the hang-up
  modem_.SetStatus(kComLineCts | kComLineDsr);
  modem_.SendData("\r\nRING\r\n");
  got.clear();
  EXPECT_TRUE(WaitUntil([&] {
    got += TakeReceived();
    return got.find("RING") != std::string::npos;
  }));
  EXPECT_EQ(got.find('p'), std::string::npos) << got.size() << " bytes";
}

TEST_F(LineSocketTest, TheLineComesBackAfterTheModemRestarts) {
  AttachComBackend(1, MakeLineBackend(modem_.path()));
  ASSERT_TRUE(ComOpen(1, 2400, 'N', 8, 1));
  LineEvent event;
  ASSERT_TRUE(modem_.Next(LineEventKind::kControl, &event));
  modem_.Restart();
  EXPECT_TRUE(WaitUntil([] { return !ComCarrier(); }));  // gone: no lines
  EXPECT_TRUE(WaitUntil([&] { return modem_.connections() == 2; }, 3000));
  ASSERT_TRUE(modem_.Next(LineEventKind::kControl, &event));
  EXPECT_EQ(event.lines, kComOutDtr | kComOutRts | kComOutOut2);
  EXPECT_TRUE(WaitUntil([] { return ComCarrier(); }));
  ComSendString("still here");
  std::string sent;
  EXPECT_TRUE(WaitUntil([&] {
    sent += modem_.TakeData();
    return sent.size() >= 10;
  }));
  EXPECT_EQ(sent, "still here");
}

TEST_F(LineSocketTest, ALineTakenOverIsNotTakenBackUntilTheProgramAsks) {
  AttachComBackend(1, MakeLineBackend(modem_.path()));
  ASSERT_TRUE(ComOpen(1, 2400, 'N', 8, 1));
  LineClient other;  // e.g. zunline: the newest client wins
  std::string error;
  ASSERT_TRUE(LineConnect(other, modem_.path(), kComOutDtr, LineSettings{}, error)) << error;
  EXPECT_TRUE(WaitUntil([] { return !ComCarrier(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  EXPECT_EQ(modem_.connections(), 2);  // no retry behind the other program's back
  LineClose(other);
  ComClose(false);  // an MCR write: the program wants its line again
  EXPECT_EQ(modem_.connections(), 3);
  LineEvent event;
  EXPECT_TRUE(modem_.Next(LineEventKind::kControl, &event));
}

TEST(ComBackendSpecTest, NamesALineOrASerialDevice) {
  std::string error;
  EXPECT_NE(MakeComBackend("line:/run/zun/line1", error), nullptr);
  EXPECT_NE(MakeComBackend("serial:/dev/ttyS0", error), nullptr);
  for (const char* bad : {"", "line:", "serial:", "tcp:localhost:23", "/dev/ttyS0"}) {
    error.clear();
    EXPECT_EQ(MakeComBackend(bad, error), nullptr) << bad;
    EXPECT_NE(error.find("line:PATH"), std::string::npos) << bad;
  }
}

}  // namespace
}  // namespace zun
