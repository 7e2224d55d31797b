// The 8250 register model on its own, wired to a peer through a plain sink.
#include <gtest/gtest.h>

#include "pc/clock.h"
#include "pc/com_backend_peer.h"
#include "pc/uart8250.h"

namespace zun {
namespace {

int64_t fake_now_us = 0;
int64_t FakeNow() { return fake_now_us; }

struct ModelSink final : ComBackendSink {
  Uart8250* uart = nullptr;
  void ReceiveReady() override { UartReceiveReady(*uart); }
  void LinesChanged(uint8_t lines) override { UartLinesChanged(*uart, lines); }
  void TransmitReady() override { UartTransmitReady(*uart); }
  void LineErrors(uint8_t bits) override { UartLineErrors(*uart, bits); }
};

class UartModelTest : public ::testing::Test {
 protected:
  void SetUp() override { Connect(false); }
  void Connect(bool pace) {
    peer_ = std::make_unique<ComPeerBackend>(kComLineCts | kComLineDsr);
    sink_.uart = &uart_;
    peer_->Attach(&sink_);
    UartConnect(uart_, peer_.get(), pace);
    uart_.now_us = &FakeNow;
  }
  uint8_t In(int offset) { return UartRead(uart_, offset); }
  void Out(int offset, uint8_t value) { UartWrite(uart_, offset, value); }

  Uart8250 uart_;
  ModelSink sink_;
  std::unique_ptr<ComPeerBackend> peer_;
};

TEST_F(UartModelTest, InterruptIdentificationFollowsThe8250PriorityOrder) {
  Out(kUartIer, 0x0F);                       // THR empty is pending at once
  peer_->SetLines(kComLineCts);              // DSR dropped: modem status
  peer_->Send("x");                          // received data
  peer_->SignalLineErrors(kLsrFramingErrorMask);  // line status
  EXPECT_TRUE(UartInterruptPending(uart_));
  EXPECT_EQ(In(kUartIir), kIirLineStatus);
  EXPECT_EQ(In(kUartLsr) & kLsrErrorsMask, kLsrFramingErrorMask);
  EXPECT_EQ(In(kUartIir), kIirReceivedData);
  EXPECT_EQ(In(kUartRbrThr), 'x');
  EXPECT_EQ(In(kUartIir), kIirTxHoldingEmpty);  // reading it clears it
  EXPECT_EQ(In(kUartIir), kIirModemStatus);
  EXPECT_EQ(In(kUartMsr), kComLineCts | kMsrDeltaDsrMask);
  EXPECT_EQ(In(kUartIir), kIirNoInterruptMask);
  EXPECT_FALSE(UartInterruptPending(uart_));
}

TEST_F(UartModelTest, DisabledConditionsRaiseNoInterrupt) {
  peer_->Send("x");
  peer_->SetLines(0);
  EXPECT_EQ(In(kUartIir), kIirNoInterruptMask);
  EXPECT_TRUE(In(kUartLsr) & kLsrDataReadyMask);  // the state is there all the same
}

TEST_F(UartModelTest, TransmitEmptyInterruptClearedByWritingThrAndRaisedByEnabling) {
  Out(kUartIer, kIerTxHoldingEmptyMask);
  EXPECT_EQ(UartIdentify(uart_), kIirTxHoldingEmpty);
  Out(kUartRbrThr, 'a');  // the line takes it at once: empty again
  EXPECT_EQ(peer_->TakeTransmitted(), "a");
  EXPECT_EQ(In(kUartIir), kIirTxHoldingEmpty);
  EXPECT_EQ(In(kUartIir), kIirNoInterruptMask);
  Out(kUartIer, kIerTxHoldingEmptyMask);  // already on: no new interrupt
  EXPECT_EQ(UartIdentify(uart_), kIirNoInterruptMask);
  Out(kUartIer, 0);
  Out(kUartIer, kIerTxHoldingEmptyMask);  // off and on again while THR is empty
  EXPECT_EQ(UartIdentify(uart_), kIirTxHoldingEmpty);
}

TEST_F(UartModelTest, ModemStatusDeltasAreSetByChangesAndClearedByReading) {
  struct Case {
    uint8_t from, to, deltas;
  } cases[] = {
      {0, kComLineCts, kMsrDeltaCtsMask},
      {kComLineCts, 0, kMsrDeltaCtsMask},
      {0, kComLineDsr, kMsrDeltaDsrMask},
      {0, kComLineDcd, kMsrDeltaDcdMask},
      {kComLineDcd, 0, kMsrDeltaDcdMask},
      {0, kComLineRi, 0},  // ring: only its trailing edge counts
      {kComLineRi, 0, kMsrTrailingRiMask},
      {kComLineCts | kComLineDcd, kComLineDsr,
       kMsrDeltaCtsMask | kMsrDeltaDsrMask | kMsrDeltaDcdMask},
  };
  for (const Case& c : cases) {
    peer_->SetLines(c.from);
    In(kUartMsr);
    peer_->SetLines(c.to);
    EXPECT_EQ(In(kUartMsr), c.to | c.deltas) << int(c.from) << " -> " << int(c.to);
    EXPECT_EQ(In(kUartMsr), c.to);
  }
}

TEST_F(UartModelTest, ReceivesOneByteAtATimeAndOnlyWhenRbrIsEmpty) {
  peer_->Send("abc");
  EXPECT_EQ(peer_->PendingReceive(), 2u);  // the rest waits at the host side
  EXPECT_EQ(In(kUartRbrThr), 'a');
  EXPECT_EQ(In(kUartRbrThr), 'b');
  EXPECT_EQ(In(kUartRbrThr), 'c');
  EXPECT_FALSE(In(kUartLsr) & kLsrDataReadyMask);
  EXPECT_EQ(In(kUartRbrThr), 'c');  // an empty RBR reads its last byte
  EXPECT_FALSE(In(kUartLsr) & kLsrOverrunMask);
}

TEST_F(UartModelTest, ShortWordLengthsMaskDataBothWays) {
  Out(kUartLcr, 0x1A);  // 7 data bits, even parity
  peer_->Send("\x8D");
  EXPECT_EQ(In(kUartRbrThr), 0x0D);
  Out(kUartRbrThr, 0xC1);
  EXPECT_EQ(peer_->TakeTransmitted(), "\x41");
}

TEST_F(UartModelTest, DivisorLatchAndSettingsToldWhenTheLatchCloses) {
  struct Case {
    uint8_t lcr;
    uint16_t divisor;
    ComLineSettings settings;
  } cases[] = {
      {0x03, 12, {9600, 8, 'N', 1}},   {0x1A, 1047, {110, 7, 'E', 1}},
      {0x0F, 6, {19200, 8, 'O', 2}},   {0x00, 48, {2400, 5, 'N', 1}},
      {0x3B, 96, {1200, 8, 'S', 1}},   {0x2B, 3, {38400, 8, 'M', 1}},
  };
  for (const Case& c : cases) {
    Out(kUartLcr, kLcrDivisorLatchMask);
    Out(kUartRbrThr, uint8_t(c.divisor));
    Out(kUartIer, uint8_t(c.divisor >> 8));
    EXPECT_EQ(In(kUartRbrThr), uint8_t(c.divisor));
    EXPECT_EQ(In(kUartIer), uint8_t(c.divisor >> 8));
    Out(kUartLcr, c.lcr);
    EXPECT_EQ(In(kUartLcr), c.lcr);
    EXPECT_TRUE(peer_->Settings() == c.settings) << int(c.lcr) << " / " << c.divisor;
  }
  Out(kUartScratch, 0x5A);
  EXPECT_EQ(In(kUartScratch), 0x5A);
}

TEST_F(UartModelTest, OutputsToldAtEveryMcrWriteButNeverForTheResetState) {
  EXPECT_EQ(peer_->ControlCount(), 0);
  Out(kUartMcr, 0);
  EXPECT_EQ(peer_->ControlCount(), 1);
  Out(kUartMcr, 0x1B);  // the loop bit is no output
  EXPECT_EQ(peer_->Outputs(), 0x0B);
  EXPECT_EQ(In(kUartMcr), 0x1B);
}

TEST_F(UartModelTest, BackpressureHoldsTheTransmitterUntilTheLineTakesMore) {
  peer_->SetTransmitLimit(1);
  Out(kUartRbrThr, 'a');
  Out(kUartRbrThr, 'b');  // refused: stays in THR
  EXPECT_FALSE(In(kUartLsr) & kLsrTxHoldingEmptyMask);
  EXPECT_EQ(peer_->TakeTransmitted(), "a");  // room again: b goes out
  EXPECT_TRUE(In(kUartLsr) & kLsrTxHoldingEmptyMask);
  EXPECT_EQ(peer_->TakeTransmitted(), "b");
}

TEST_F(UartModelTest, PacedOutputLeavesAtTheProgrammedSpeed) {
  Connect(true);
  fake_now_us = 1000000;
  Out(kUartLcr, kLcrDivisorLatchMask);
  Out(kUartRbrThr, 12);  // 9600 bps, 8N1
  Out(kUartIer, 0);
  Out(kUartLcr, 0x03);
  Out(kUartRbrThr, 'a');  // straight into the shift register
  EXPECT_EQ(In(kUartLsr) & 0x60, kLsrTxHoldingEmptyMask);
  Out(kUartRbrThr, 'b');  // waits in THR
  EXPECT_EQ(In(kUartLsr) & 0x60, 0);
  EXPECT_EQ(peer_->TakeTransmitted(), "a");
  int64_t due = UartTimerDueUs(uart_);
  // 10 bits at 9600 bps, in the emulated time the clock rate scales.
  EXPECT_NEAR(double(due - fake_now_us), RealMsFor(10 * 1000.0 / 9600) * 1000, 1.0);
  fake_now_us = due - 1;
  UartTimer(uart_);
  EXPECT_EQ(peer_->TakeTransmitted(), "");
  fake_now_us = due;
  UartTimer(uart_);
  EXPECT_EQ(peer_->TakeTransmitted(), "b");
  EXPECT_EQ(In(kUartLsr) & 0x60, kLsrTxHoldingEmptyMask);
  fake_now_us = UartTimerDueUs(uart_);
  UartTimer(uart_);
  EXPECT_EQ(In(kUartLsr) & 0x60, 0x60);
  EXPECT_EQ(UartTimerDueUs(uart_), -1);
}

}  // namespace
}  // namespace zun
