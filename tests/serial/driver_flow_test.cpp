// The queues, XON/XOFF both ways, CTS and DSR flow control, overflow and line errors.
#include "pc/clock.h"
#include "pc/uart8250.h"
#include "serial_test_support.h"

namespace zun {
namespace {

using DriverFlowTest = PeerPortTest;

void Inject(ComPeerBackend* peer, size_t count, char byte = 'x') {
  peer->Send(std::string(count, byte));
  SyncWithHandler();
}

TEST_F(DriverFlowTest, BytesGoBothWaysInOrder) {
  Open();
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(char(i));
  peer_->Send(all);
  SyncWithHandler();
  EXPECT_EQ(TakeReceived(), all);  // 11h and 13h too: XON/XOFF is off
  ComSendString(all);
  ASSERT_TRUE(peer_->WaitTransmitted(256, 2000));
  EXPECT_EQ(peer_->TakeTransmitted(), all);
  uint8_t byte = 7;
  EXPECT_FALSE(ComGetChar(&byte));
  EXPECT_EQ(byte, 0);
}

TEST_F(DriverFlowTest, XoffAtHighWaterAgainAtTheMarkAndXonAtLowWater) {
  Open(4096, 0, false, false, true);
  Inject(peer_, 3068);
  EXPECT_EQ(peer_->TakeTransmitted(), "");
  Inject(peer_, 1);  // 3069 held
  EXPECT_EQ(peer_->TakeTransmitted(), "\x13");
  Inject(peer_, 3680 - 3069);
  EXPECT_EQ(peer_->TakeTransmitted(), "");
  Inject(peer_, 1);  // exactly 3681
  EXPECT_EQ(peer_->TakeTransmitted(), "\x13");
  Inject(peer_, 1);
  EXPECT_EQ(peer_->TakeTransmitted(), "");
  EXPECT_EQ(Driver().receive_count, 3682);

  uint8_t byte;
  while (Driver().receive_count > 1024) ASSERT_TRUE(ComGetChar(&byte));
  SyncWithHandler();
  EXPECT_EQ(peer_->TakeTransmitted(), "");
  ASSERT_TRUE(ComGetChar(&byte));  // down to 1023
  ASSERT_TRUE(peer_->WaitTransmitted(1, 2000));
  EXPECT_EQ(peer_->TakeTransmitted(), "\x11");
  TakeReceived();
  EXPECT_EQ(peer_->TakeTransmitted(), "");  // once
}

TEST_F(DriverFlowTest, ReceivedXonXoffStopAndStartOutputAndNeverReachTheProgram) {
  Open(0, 0, false, false, true);
  peer_->Send("a\x13" "b");
  SyncWithHandler();
  ComSendString("held");
  SyncWithHandler();
  EXPECT_EQ(peer_->TakeTransmitted(), "");
  peer_->Send("\x11" "c");
  ASSERT_TRUE(peer_->WaitTransmitted(4, 2000));
  EXPECT_EQ(peer_->TakeTransmitted(), "held");
  EXPECT_EQ(TakeReceived(), "abc");
}

TEST_F(DriverFlowTest, HardwareFlowHoldsOutputUntilTheLineComesBack) {
  struct Case {
    bool cts, dsr;
    uint8_t held_lines;
  } cases[] = {
      {true, false, kComLineDsr | kComLineDcd},
      {false, true, kComLineCts | kComLineDcd},
      {true, true, kComLineCts | kComLineDcd},
  };
  for (const Case& c : cases) {
    peer_->SetLines(c.held_lines);
    Open(0, 0, c.cts, c.dsr, false);
    ComSendString("wait");
    SyncWithHandler();
    EXPECT_EQ(peer_->TakeTransmitted(), "") << c.cts << c.dsr;
    peer_->SetLines(kComLineCts | kComLineDsr | kComLineDcd);  // a modem-status interrupt
    ASSERT_TRUE(peer_->WaitTransmitted(4, 2000)) << c.cts << c.dsr;
    EXPECT_EQ(peer_->TakeTransmitted(), "wait");
    ComClose(false);
  }
}

TEST_F(DriverFlowTest, XoffWaitsForCtsLikeAnyOutput) {
  peer_->SetLines(kComLineDsr | kComLineDcd);
  Open(64, 0, true, false, true);  // high water 45
  Inject(peer_, 45);
  EXPECT_EQ(peer_->TakeTransmitted(), "");
  peer_->SetLines(kComLineCts | kComLineDsr | kComLineDcd);
  ASSERT_TRUE(peer_->WaitTransmitted(1, 2000));
  EXPECT_EQ(peer_->TakeTransmitted(), "\x13");
}

// A full send queue is flow held by the caller: with the carrier up nothing is dropped
// however long the hold; a carrier lost during the wait ends it, and a stalled line
// without a carrier drops after the patience, then at once.
TEST_F(DriverFlowTest, AFullSendQueueWaitsWhileTheCarrierHolds) {
  const std::string fifteen = "0123456789abcde";  // a queue of 16 holds 15
  peer_->SetLines(kComLineDsr | kComLineDcd);        // CTS off: nothing leaves
  Open(0, 16, true, false, false);
  ComSendString(fifteen);
  std::thread modem([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // 3 s at this clock rate
    peer_->SetLines(kComLineCts | kComLineDsr | kComLineDcd);
  });
  int64_t start = ClockMs();
  ComSendString("!?");
  int64_t waited = ClockMs() - start;
  modem.join();
  EXPECT_GE(waited, 2000);
  ASSERT_TRUE(peer_->WaitTransmitted(17, 2000));
  EXPECT_EQ(peer_->TakeTransmitted(), fifteen + "!?");
  ComClose(false);

  peer_->SetLines(kComLineDsr | kComLineDcd);
  Open(0, 16, true, false, false);
  ComSendString(fifteen);
  std::thread hang_up([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    peer_->SetLines(kComLineDsr);
  });
  start = ClockMs();
  ComPutChar('!');  // waits for the carrier, then gives up within the patience
  int64_t first = ClockMs() - start;
  hang_up.join();
  start = ClockMs();
  ComSendString(std::string(100, '-'));  // the stalled, dead line: dropped at once
  EXPECT_GE(first, 2000);
  EXPECT_LT(ClockMs() - start, 200);
  EXPECT_EQ(peer_->TakeTransmitted(), "");

  // Bytes leaving again (the line came back) end the drop at once.
  peer_->SetLines(kComLineCts | kComLineDsr | kComLineDcd);
  ASSERT_TRUE(peer_->WaitTransmitted(15, 2000));
  ComSendString("ok");
  ASSERT_TRUE(peer_->WaitTransmitted(17, 2000));
  EXPECT_EQ(peer_->TakeTransmitted(), fifteen + "ok");
}

TEST_F(DriverFlowTest, WithoutACarrierAFullStalledQueueDropsAfter500Ms) {
  peer_->SetLines(kComLineDsr);  // CTS off, no carrier: a modem command that cannot leave
  Open(0, 16, true, false, false);
  ComSendString("0123456789abcde");
  int64_t start = ClockMs();
  ComPutChar('!');
  int64_t waited = ClockMs() - start;
  EXPECT_GE(waited, 500);
  EXPECT_LT(waited, 50000);  // a patience, not an endless wait (loose: 1 s real at this clock rate)
}

TEST_F(DriverFlowTest, ReceiveOverflowDropsUntilTheProgramTakesAByte) {
  Open(16, 0, false, false, false);
  peer_->Send("ABCDEFGHIJKLMNOPQRST");
  SyncWithHandler();
  EXPECT_EQ(Driver().line_status_latch & 0x02, 0x02);
  EXPECT_EQ(TakeReceived(), "ABCDEFGHIJKLMNO");
  peer_->Send("xyz");
  SyncWithHandler();
  EXPECT_EQ(TakeReceived(), "xyz");
}

TEST_F(DriverFlowTest, OverrunReportedByTheUartDropsBytesUntilTheNextTake) {
  Open();
  peer_->SignalLineErrors(kLsrOverrunMask);
  SyncWithHandler();
  EXPECT_EQ(Driver().line_status_latch, kLsrOverrunMask);
  peer_->Send("lost");
  SyncWithHandler();
  EXPECT_EQ(TakeReceived(), "");  // the empty take clears the latch
  peer_->Send("kept");
  SyncWithHandler();
  EXPECT_EQ(TakeReceived(), "kept");

  peer_->SignalLineErrors(kLsrParityErrorMask);  // other errors drop nothing
  peer_->Send("p");
  SyncWithHandler();
  EXPECT_EQ(Driver().line_status_latch, kLsrParityErrorMask);
  EXPECT_EQ(TakeReceived(), "p");
}

TEST_F(DriverFlowTest, DrainWaitsForTheQueueWhileTheCarrierHolds) {
  peer_->SetLines(kComLineDsr | kComLineDcd);
  Open(0, 0, true, false, false);
  ComSendString("bye");
  ComSetDrainSkip(true);
  ComDrainOutput();  // /L: at once
  ComSetDrainSkip(false);
  EXPECT_EQ(peer_->TakeTransmitted(), "");
  std::thread modem([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    peer_->SetLines(kComLineCts | kComLineDsr | kComLineDcd);
  });
  ComDrainOutput();
  modem.join();
  EXPECT_TRUE(RingEmpty(Driver().send));
  SyncWithHandler();
  EXPECT_EQ(peer_->TakeTransmitted(), "bye");

  peer_->SetLines(kComLineDsr);  // no carrier: drain gives up at once
  ComSendString("never");
  ComDrainOutput();
  EXPECT_FALSE(RingEmpty(Driver().send));
}

}  // namespace
}  // namespace zun
