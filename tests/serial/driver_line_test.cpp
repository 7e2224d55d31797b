// Opening, programming and closing the port.
#include "pc/bios_data.h"
#include "pc/interrupts.h"
#include "pc/uart8250.h"
#include "serial_test_support.h"

namespace zun {
namespace {

using DriverLineTest = PeerPortTest;

uint16_t ReadDivisor() {
  DisableInterrupts();  // the handler must not read RBR while the latch is open
  uint8_t lcr = PortIn(0x3FB);
  PortOut(0x3FB, lcr | kLcrDivisorLatchMask);
  uint16_t divisor = uint16_t(PortIn(0x3F8) | (PortIn(0x3F9) << 8));
  PortOut(0x3FB, lcr);
  EnableInterrupts();
  return divisor;
}

TEST_F(DriverLineTest, SpeedAndFramingReachTheUart) {
  struct Case {
    int32_t speed;
    char parity;
    int data_bits, stop_bits;
    uint16_t divisor;
    uint8_t lcr;
  } cases[] = {
      {38400, 'N', 8, 1, 6, 0x03},    // above 19200: 19200, by divisor 6
      {19200, 'N', 8, 1, 6, 0x03},    {9600, 'N', 8, 1, 12, 0x03},
      {2400, 'N', 8, 1, 48, 0x03},    {300, 'N', 8, 1, 384, 0x03},
      {50, 'N', 8, 1, 1047, 0x03},    // below 110: 110
      {-1200, 'N', 8, 1, 1047, 0x03}, // compared as signed
      {2000, 'N', 8, 1, 12, 0x03},    // not in the table: 9600
      {2400, 'E', 7, 1, 48, 0x1A},    {2400, 'e', 7, 1, 48, 0x1A},
      {2400, 'O', 8, 2, 48, 0x0F},    {2400, 'X', 5, 1, 48, 0x00},
      {2400, 'N', 9, 1, 48, 0x03},    {2400, 'N', 4, 3, 48, 0x03},
  };
  ComInit(0, 0, 0, 0, 0);
  for (const Case& c : cases) {
    ASSERT_TRUE(ComOpen(1, c.speed, c.parity, c.data_bits, c.stop_bits));
    EXPECT_EQ(ReadDivisor(), c.divisor) << c.speed;
    EXPECT_EQ(PortIn(0x3FB), c.lcr) << c.speed << c.parity << c.data_bits << c.stop_bits;
    EXPECT_EQ(BiosDataRead16(0), 0x3F8);  // the lent byte was put back
    EXPECT_EQ(peer_->Settings().speed_bps, 115200u / c.divisor);
  }
  // ComSetLine reprograms the open port the same way.
  ComSetLine(1, 1200, 'E', 7, 1);
  EXPECT_EQ(ReadDivisor(), 96);
  EXPECT_EQ(PortIn(0x3FB), 0x1A);
}

// A UART sending at its programmed speed (ZUN_PACE) takes 33 ms a byte at 300 bps: a
// modem command queued just before the port closes must leave whole.
TEST_F(DriverLineTest, FinishSendingLetsACommandLeaveBeforeTheClose) {
  setenv("ZUN_PACE", "1", 1);
  auto peer = std::make_unique<ComPeerBackend>();
  ComPeerBackend* paced = peer.get();
  AttachComBackend(1, std::move(peer));  // the UART takes the pacing at its install
  unsetenv("ZUN_PACE");
  ComInit(0, 0, 0, 0, 0);
  ASSERT_TRUE(ComOpen(1, 300, 'N', 8, 1));
  ComSendString("\rATM0S0=0H1\r");
  ComFinishSending();
  ComClose(false);
  EXPECT_TRUE(paced->WaitTransmitted(12, 1000));
  EXPECT_EQ(paced->TakeTransmitted(), "\rATM0S0=0H1\r");
}

// The drain before a hang-up waits for the UART too: the last byte, still in THR or
// the shift register when the queue empties, has left when DTR drops.
TEST_F(DriverLineTest, DrainOnAPacedLineLetsTheLastByteLeaveBeforeTheHangUp) {
  setenv("ZUN_PACE", "1", 1);
  auto peer = std::make_unique<ComPeerBackend>();
  ComPeerBackend* paced = peer.get();
  AttachComBackend(1, std::move(peer));
  unsetenv("ZUN_PACE");
  paced->SetLines(kComLineCts | kComLineDsr | kComLineDcd);
  ComInit(0, 0, 0, 0, 0);
  ASSERT_TRUE(ComOpen(1, 300, 'N', 8, 1));
  ComSendString("bye\r\n");
  ComDrainOutput();
  EXPECT_EQ(paced->TakeTransmitted(), "bye\r\n");
  ComModemControlOff();
  ComClose(true);
}

TEST_F(DriverLineTest, SpeedLockKeepsEveryOpenAtTheLockedSpeed) {
  ComConfigure(true, 2400, false, false, false);
  ComInit(0, 0, 0, 0, 0);
  ASSERT_TRUE(ComOpen(1, 19200, 'N', 8, 1));
  EXPECT_EQ(ReadDivisor(), 48);
  ComSetLine(1, 300, 'E', 7, 1);
  EXPECT_EQ(ReadDivisor(), 48);
  EXPECT_EQ(PortIn(0x3FB), 0x1A);
}

TEST_F(DriverLineTest, OpenEnablesEverythingAndCloseLeavesOrDropsDtr) {
  ComInit(0, 0, 0, 0, 0);
  InterruptHandler before = GetInterruptVector(0x0C);
  ASSERT_TRUE(ComOpen(1, 2400, 'N', 8, 1));
  EXPECT_EQ(peer_->Outputs(), kComOutDtr | kComOutRts | kComOutOut2);
  EXPECT_EQ(PortIn(0x3F9) & 0x0D, 0x0D);  // THR empty is off again: nothing to send
  EXPECT_EQ(PortIn(0x21) & 0x10, 0);
  EXPECT_EQ(GetInterruptVector(0x0C), &ComInterruptHandler);

  ComClose(false);
  EXPECT_EQ(peer_->Outputs(), kComOutDtr);
  EXPECT_EQ(PortIn(0x3F9), 0);
  EXPECT_TRUE(PortIn(0x21) & 0x10);
  EXPECT_EQ(GetInterruptVector(0x0C), before);
  EXPECT_FALSE(ComCarrier());  // closed: no hardware touched, no carrier

  ASSERT_TRUE(ComOpen(1, 2400, 'N', 8, 1));
  ComClose(true);
  EXPECT_EQ(peer_->Outputs(), 0);

  ASSERT_TRUE(ComOpen(1, 2400, 'N', 8, 1));
  ComModemControlOff();  // the hang-up's first step: all outputs low at once
  EXPECT_EQ(peer_->Outputs(), 0);
  EXPECT_TRUE(ComIsOpen());
}

TEST_F(DriverLineTest, SetLineOnAClosedPortDoesNothing) {
  ComInit(0, 0, 0, 0, 0);
  ComSetLine(1, 1200, 'N', 8, 1);
  EXPECT_EQ(PortIn(0x3F9), 0);  // no interrupts enabled for a handler that is not there
  EXPECT_EQ(peer_->ControlCount(), 0);
}

TEST_F(DriverLineTest, CarrierAndRingFollowTheModemLines) {
  Open();
  EXPECT_TRUE(ComCarrier());
  EXPECT_FALSE(ComRing());
  peer_->SetLines(kComLineRi | kComLineCts);
  EXPECT_FALSE(ComCarrier());
  EXPECT_TRUE(ComRing());
}

}  // namespace
}  // namespace zun
