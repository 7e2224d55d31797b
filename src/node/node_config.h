// The node's configuration record ZUN<n>.CNF: 2746 bytes written by the sysop's
// configuration program and read once at start-up. Fields keep their names from the
// file's layout; arrays are indexed from 0 here (event k of the sysop's list is [k-1]).
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace zun {

constexpr size_t kNodeConfigSize = 2746;

struct NodeConfigRecord {
  std::string SystemName, SysopName;
  uint8_t SysopAlias = 0, NewUsersAllowed = 0;
  std::string ExitPassword, SysopPassword, LocalUserPassword;
  uint8_t ComPort = 1;
  int16_t ModemSpeed = 0;
  uint8_t LockSpeed = 0, CtsFlow = 0, DsrFlow = 0, XonXoffFlow = 0;
  int16_t ReceiveBufferSize = 0, SendBufferSize = 0;
  std::string ModemInit1, ModemInit2, AnswerCommand, OffHookCommand;
  std::string Connect300, Connect1200, Connect2400, Connect4800, Connect9600, Connect19200;
  std::string NoConnectResult;
  uint8_t AnswerWait = 0;
  int16_t BlankAfter = 0;
  std::string AlarmStart, AlarmEnd, ChatStart, ChatEnd;
  int16_t MinLogonSpeed = 0, MinTransferSpeed = 0;
  uint8_t TextColour = 7, TextBackground = 0, StatusColour = 0, StatusBackground = 7;
  uint8_t BusyOnLocal = 0, ExitBusy = 0, PageRepeats = 0;
  int16_t MinLogonLevel = 0, SysopLevel = 0, NewUserLevel = 0, PasswordLevel = 0;
  int16_t ReplyLevel = 0, SendLevel = 0;
  std::string InbatCode1, InbatCode2, InbatCode3, InbatCode4;
  int16_t AlarmStepDelay = 0;
  std::array<int16_t, 6> PageSound{};  // start Hz, end Hz, step Hz, ms per step, sweeps, pause ms
  int16_t PagePause = 0;
  std::string TextDirectory, UploadDirectory;
  std::array<std::string, 20> DownloadDirectory;
  std::array<int16_t, 20> DownloadLevel{};
  std::array<std::string, 10> EventTime, EventCommand;
  std::array<uint8_t, 10> EventForceOff{};
  std::array<std::string, 20> LoginStep, LoginStepWhen;

  // The record as read, so unused ranges and the bytes behind each string's length are
  // carried unchanged when a tool writes the record back.
  std::array<uint8_t, kNodeConfigSize> raw{};
};

// The node's configuration, read once by LoadConfig and never changed afterwards.
extern NodeConfigRecord NodeConfig;

// Decodes a whole record; Pack writes every field over the raw bytes it came from.
NodeConfigRecord UnpackConfig(const uint8_t* bytes);
void PackConfig(const NodeConfigRecord& config, uint8_t* bytes);

// Reads ZUN<node>.CNF (node 0 is taken as 1) into NodeConfig. False when the file is
// missing, unreadable or shorter than one record; NodeConfig is then left as it was.
bool LoadConfig(int node_number);

}  // namespace zun
