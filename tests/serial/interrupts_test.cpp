// The 8259 model, and interrupt delivery with the CPU's interrupts off and on.
#include <gtest/gtest.h>

#include <atomic>

#include "pc/interrupts.h"
#include "pc/pic8259.h"
#include "pc/uart8250.h"
#include "serial_test_support.h"

namespace zun {
namespace {

TEST(Pic8259Test, EdgesLatchRequestsThatMaskAndPriorityHoldBack) {
  Pic8259 pic;
  pic.imr = 0;
  PicSetLine(pic, 4, true);
  PicSetLine(pic, 3, true);
  EXPECT_EQ(PicAcknowledge(pic), 3);  // lower number first
  EXPECT_EQ(PicPending(pic), -1);     // 4 waits while 3 is in service
  PicWrite(pic, 0, kPicNonSpecificEoi);
  EXPECT_EQ(PicAcknowledge(pic), 4);
  PicSetLine(pic, 3, false);
  PicSetLine(pic, 3, true);
  EXPECT_EQ(PicAcknowledge(pic), 3);  // a higher priority interrupts a lower one
  PicWrite(pic, 0, kPicNonSpecificEoi);  // ends 3, the highest in service
  EXPECT_EQ(pic.isr, 0x10);
  PicWrite(pic, 0, kPicNonSpecificEoi);
  EXPECT_EQ(pic.isr, 0);
  // A line held high asks once; one that falls before it is taken withdraws.
  EXPECT_EQ(PicPending(pic), -1);
  PicWrite(pic, 1, 0x08);
  PicSetLine(pic, 4, false);
  PicSetLine(pic, 4, true);
  PicSetLine(pic, 3, false);
  PicSetLine(pic, 3, true);
  EXPECT_EQ(PicPending(pic), 4);  // 3 is masked but latched
  PicSetLine(pic, 4, false);
  EXPECT_EQ(PicPending(pic), -1);
  PicWrite(pic, 1, 0);
  EXPECT_EQ(PicPending(pic), 3);
  EXPECT_EQ(PicRead(pic, 0), 0x08);  // IRR
  PicWrite(pic, 0, 0x0B);            // OCW3: read ISR
  EXPECT_EQ(PicRead(pic, 0), 0x00);
}

std::atomic<int> handler_runs{0};
std::atomic<bool> handler_sends_eoi{true};
std::atomic<bool> ran_with_interrupts_off{false};
std::atomic<bool> critical_section{false};

void CountingHandler() {
  if (critical_section) ran_with_interrupts_off = true;
  ++handler_runs;
  PortIn(0x2F8);  // takes the byte: the condition clears
  if (handler_sends_eoi) PortOut(kPicCommandPort, kPicNonSpecificEoi);
}

// COM2 (IRQ 3) programmed by hand, with a handler that counts.
class InterruptDeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto peer = std::make_unique<ComPeerBackend>();
    peer_ = peer.get();
    AttachComBackend(2, std::move(peer));
    handler_runs = 0;
    handler_sends_eoi = true;
    saved_ = GetInterruptVector(0x0B);
    SetInterruptVector(0x0B, CountingHandler);
    PortOut(0x2F8 + kUartMcr, kComOutOut2);
    PortOut(0x2F8 + kUartIer, kIerReceivedDataMask);
    PortOut(kPicMaskPort, PortIn(kPicMaskPort) & ~0x08);
  }
  void TearDown() override {
    PortOut(kPicMaskPort, PortIn(kPicMaskPort) | 0x08);
    PortOut(kPicCommandPort, kPicNonSpecificEoi);
    SetInterruptVector(0x0B, saved_);
    AttachComBackend(2, nullptr);
  }
  ComPeerBackend* peer_ = nullptr;
  InterruptHandler saved_ = nullptr;
};

TEST_F(InterruptDeliveryTest, ArrivesAsynchronouslyButNeverInsideACriticalSection) {
  peer_->Send("a");
  EXPECT_TRUE(WaitUntil([] { return handler_runs == 1; }));  // no port access needed

  ran_with_interrupts_off = false;
  DisableInterrupts();
  critical_section = true;
  peer_->Send("b");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  int runs_inside = handler_runs;
  critical_section = false;
  EnableInterrupts();  // taken here, before STI returns
  EXPECT_EQ(runs_inside, 1);
  EXPECT_EQ(handler_runs, 2);
  EXPECT_FALSE(ran_with_interrupts_off);
}

TEST_F(InterruptDeliveryTest, NextInterruptWaitsForTheEoiAndForTheMask) {
  handler_sends_eoi = false;
  peer_->Send("a");
  SyncWithHandler(2);
  EXPECT_EQ(handler_runs, 1);
  peer_->Send("b");  // IRQ 3 is still in service
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  SyncWithHandler(2);
  EXPECT_EQ(handler_runs, 1);
  handler_sends_eoi = true;
  PortOut(kPicMaskPort, PortIn(kPicMaskPort) | 0x08);
  PortOut(kPicCommandPort, kPicNonSpecificEoi);
  SyncWithHandler(2);
  EXPECT_EQ(handler_runs, 1);  // masked now
  PortOut(kPicMaskPort, PortIn(kPicMaskPort) & ~0x08);
  SyncWithHandler(2);
  EXPECT_EQ(handler_runs, 2);
}

TEST_F(InterruptDeliveryTest, Out2GatesTheIrqLine) {
  PortOut(0x2F8 + kUartMcr, 0);
  peer_->Send("a");
  SyncWithHandler(2);
  EXPECT_EQ(handler_runs, 0);
  EXPECT_EQ(PortIn(0x2F8 + kUartIir), kIirReceivedData);  // the UART itself asks
  PortOut(0x2F8 + kUartMcr, kComOutOut2);
  SyncWithHandler(2);
  EXPECT_EQ(handler_runs, 1);
}

TEST_F(InterruptDeliveryTest, AnUnclaimedInterruptIsMaskedByTheBiosDefault) {
  SetInterruptVector(0x0B, nullptr);
  peer_->Send("a");
  SyncWithHandler(2);
  EXPECT_TRUE(PortIn(kPicMaskPort) & 0x08);
  EXPECT_EQ(PortIn(kPicCommandPort), 0);  // nothing left requesting or in service
}

}  // namespace
}  // namespace zun
