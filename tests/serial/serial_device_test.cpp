// COM2 wired to a tty through termios, with a pty standing in for the device.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "pc/com_backends.h"
#include "serial_test_support.h"

namespace zun {
namespace {

class SerialDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ComClose(false);
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    device_ = ptsname(master_);
    for (int port : {1, 3, 4}) AttachComBackend(port, nullptr);
    AttachComBackend(2, MakeSerialBackend(device_));
    ComConfigure(false, 0, false, false, false);
    ComInit(0, 0, 0, 0, 0);
  }
  void TearDown() override {
    ComClose(false);
    AttachComBackend(2, nullptr);
    close(master_);
  }
  std::string ReadMaster(size_t count) {
    std::string out;
    while (out.size() < count) {
      pollfd pfd{master_, POLLIN, 0};
      if (poll(&pfd, 1, 2000) <= 0) break;
      char buf[256];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, size_t(n));
    }
    return out;
  }
  termios DeviceSettings() {
    termios tio{};
    int fd = open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_GE(fd, 0);
    tcgetattr(fd, &tio);
    close(fd);
    return tio;
  }
  int master_ = -1;
  std::string device_;
};

TEST_F(SerialDeviceTest, BytesAndFramingGoThroughTheTty) {
  ASSERT_TRUE(ComOpen(2, 9600, 'N', 8, 1));
  EXPECT_TRUE(ComCarrier());  // a device without modem lines counts as connected
  termios tio = DeviceSettings();
  EXPECT_EQ(cfgetospeed(&tio), speed_t(B9600));
  EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | HUPCL), tcflag_t(0));
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), tcflag_t(0));

  ComSendString("to the modem\xff");
  EXPECT_EQ(ReadMaster(13), "to the modem\xff");
  ASSERT_EQ(write(master_, "from it\x80", 8), 8);
  std::string got;
  EXPECT_TRUE(WaitUntil([&] {
    got += TakeReceived();
    return got.size() >= 8;
  }));
  EXPECT_EQ(got, "from it\x80");

  // A pty keeps 8 data bits without parity whatever it is told; the speed it keeps.
  ComSetLine(2, 19200, 'E', 7, 1);
  tio = DeviceSettings();
  EXPECT_EQ(cfgetospeed(&tio), speed_t(B19200));
}

}  // namespace
}  // namespace zun
