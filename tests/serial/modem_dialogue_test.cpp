// Modem commands out, result lines in.
#include "serial/modem_dialogue.h"

#include "serial_test_support.h"

namespace zun {
namespace {

using ModemDialogueTest = PeerPortTest;

TEST_F(ModemDialogueTest, CommandsEndInCrLfUnlessTheSessionIsLocal) {
  Open();
  ModemCommand("\rATZ\r", false);
  ModemCommand("ATH1", true);
  SyncWithHandler();
  EXPECT_EQ(peer_->TakeTransmitted(), "\rATZ\r\r\nATH1");
}

TEST_F(ModemDialogueTest, ResultLinesEndAtEachCr) {
  Open();
  peer_->Send("\r\nCONNECT 2400\r\n");
  EXPECT_EQ(ReadModemLine(false), "\r");
  EXPECT_EQ(ReadModemLine(false), "\nCONNECT 2400\r");
  // Bytes still waiting are read even when the carrier is gone.
  peer_->Send("OK\r");
  SyncWithHandler();
  peer_->SetLines(kComLineCts | kComLineDsr);
  EXPECT_EQ(ReadModemLine(false), "\nOK\r");
  EXPECT_EQ(ReadModemLine(false), "NO CARRIER\r");
}

TEST_F(ModemDialogueTest, ALineArrivingLaterIsWaitedFor) {
  Open();
  std::thread modem([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    peer_->Send("RI");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    peer_->Send("NG\r");
  });
  EXPECT_EQ(ReadModemLine(false), "RING\r");
  modem.join();
}

TEST_F(ModemDialogueTest, LongLinesAreCutToEightyWithTheirCr) {
  Open();
  peer_->Send(std::string(100, 'A') + "\r");
  EXPECT_EQ(ReadModemLine(false), std::string(79, 'A') + "\r");
}

TEST_F(ModemDialogueTest, ALocalOnlyNodeDoesNotReadThePort) {
  Open();
  peer_->Send("OK\r");
  SyncWithHandler();
  EXPECT_EQ(ReadModemLine(true), "");
  EXPECT_TRUE(ComCharReady());
}

}  // namespace
}  // namespace zun
