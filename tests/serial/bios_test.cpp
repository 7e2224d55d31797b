// The BIOS data area's port words, INT 14h function 0, and ports without a UART.
#include <gtest/gtest.h>

#include "pc/bios_data.h"
#include "pc/bios_serial.h"
#include "pc/uart8250.h"
#include "serial_test_support.h"

namespace zun {
namespace {

// Checks the emulated BIOS serial services against a machine with gaps: COM1 and COM3 get a peer
// backend, COM2 and COM4 have none. The tests act through the data area words, the UART registers,
// BiosSerialInit or the Com driver, and read the resulting settings back from the peers.
class BiosSerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The driver is shared by all tests, so it is closed before the backends under it are
    // exchanged.
    ComClose(false);
    for (int port = 1; port <= 4; ++port) {
      if (port == 2 || port == 4) {
        AttachComBackend(port, nullptr);
        continue;
      }
      auto peer = std::make_unique<ComPeerBackend>();
      // The raw pointer is taken before the move, which leaves the unique_ptr empty.
      peers_[port] = peer.get();
      AttachComBackend(port, std::move(peer));
    }
  }
  // Indexed by port number, so entry 0 stays unused; these pointers do not own the backends.
  ComPeerBackend* peers_[5] = {};
};

TEST_F(BiosSerialTest, PortWordsNameThePortsThatHaveABackend) {
  // The words lie two bytes apart, so offsets 0, 2, 4 and 6 belong to COM1 to COM4.
  EXPECT_EQ(BiosDataRead16(0), 0x3F8);
  EXPECT_EQ(BiosDataRead16(2), 0);
  EXPECT_EQ(BiosDataRead16(4), 0x3E8);
  EXPECT_EQ(BiosDataRead16(6), 0);
  // No UART: every register reads FFh, so IIR has bits 3-7 set.
  EXPECT_EQ(PortIn(0x2FA), 0xFF);
  PortOut(0x2FF, 0x12);
  EXPECT_EQ(PortIn(0x2FF), 0xFF);
  EXPECT_EQ(PortIn(0x3FA) & 0xF8, 0);
}

TEST_F(BiosSerialTest, InitialisationCodeSetsDivisorAndLineControl) {
  // Bits 7-5 of the code select the speed and the low five bits become the line control value.
  // 0xFA is 111 11 0 10: 9600 bps, even parity, one stop bit, 7 data bits, and 0xFA & 0x1F = 0x1A.
  struct Case {
    uint8_t code;
    ComLineSettings settings;
    uint8_t lcr;
  } cases[] = {
      {0x00, {110, 5, 'N', 1}, 0x00},   {0x23, {150, 8, 'N', 1}, 0x03},
      {0x43, {300, 8, 'N', 1}, 0x03},   {0x63, {600, 8, 'N', 1}, 0x03},
      {0x83, {1200, 8, 'N', 1}, 0x03},  {0xA3, {2400, 8, 'N', 1}, 0x03},
      {0xC3, {4800, 8, 'N', 1}, 0x03},  {0xE3, {9600, 8, 'N', 1}, 0x03},
      {0xFA, {9600, 7, 'E', 1}, 0x1A},  {0x0F, {110, 8, 'O', 2}, 0x0F},
      {0x11, {110, 6, 'N', 1}, 0x11},  // parity bits 10: none
  };
  for (const Case& c : cases) {
    uint16_t ax = BiosSerialInit(0, c.code);
    EXPECT_TRUE(peers_[1]->Settings() == c.settings) << int(c.code);
    EXPECT_EQ(PortIn(0x3FB), c.lcr) << int(c.code);
    EXPECT_EQ(ax >> 8, PortIn(0x3FD)) << "AH is the line status";
  }
}

TEST_F(BiosSerialTest, ThePortIsTheOneItsDataAreaWordNames) {
  // Index 0 now leads to COM3's address, so the 300 bps must arrive at peer 3.
  BiosDataWrite16(0, 0x3E8);
  BiosSerialInit(0, 0x43);
  BiosDataWrite16(0, 0x3F8);
  EXPECT_EQ(peers_[3]->Settings().speed_bps, 300u);
  EXPECT_EQ(peers_[1]->Settings().speed_bps, 2400u);  // untouched, as reset
  EXPECT_EQ(BiosSerialInit(1, 0xE3), 0x8000);  // COM2's word is 0
  EXPECT_EQ(BiosSerialInit(7, 0xE3), 0x8000);
}

TEST_F(BiosSerialTest, OpenFailsWithoutAUartAndInstallsNothing) {
  ComInit(0, 0, 0, 0, 0);
  // Vector 0x0B is IRQ 3, the usual interrupt of COM2; it is read first so that a handler
  // installed by the failed open would show.
  InterruptHandler before = GetInterruptVector(0x0B);
  EXPECT_FALSE(ComOpen(2, 2400, 'N', 8, 1));
  EXPECT_FALSE(ComIsOpen());
  EXPECT_EQ(GetInterruptVector(0x0B), before);
  EXPECT_FALSE(ComCarrier());
  ComPutChar('x');  // ignored, no crash
  EXPECT_FALSE(ComOpen(9, 2400, 'N', 8, 1));  // brought down to COM4, which is empty
  EXPECT_TRUE(ComOpen(0, 2400, 'N', 8, 1));   // brought up to COM1
  ComClose(false);
}

}  // namespace
}  // namespace zun
