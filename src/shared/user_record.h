// One caller's record of ZUN.USR: 441 bytes, little-endian, addressed by record number
// (1 = the first record, the sysop's own account).
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace zun {

constexpr size_t kUserRecordSize = 441;

// Widths of the record's strings (characters, without the length byte).
constexpr size_t kNameWidth = 40;
constexpr size_t kFromWidth = 40;
constexpr size_t kPhoneWidth = 13;
constexpr size_t kDOBWidth = 8;
constexpr size_t kComputerWidth = 20;
constexpr size_t kPasswordWidth = 20;
constexpr size_t kDateWidth = 8;  // FirstCall, LastCall, LstDLchk
constexpr size_t kCurrentBaseWidth = 26;
constexpr size_t kOptionWidth = 80;  // Option1, Option2
constexpr size_t kUserReservedBytes = 52;

struct UserRecord {
  std::string Name;
  std::string From;
  std::string Phone;
  std::string DOB;
  std::string Computer;
  std::string Password;  // Scramble(UpperStr(password), PasswordKey)
  std::string FirstCall;
  std::string LastCall;
  int16_t SecLevel = 0;
  int16_t Calls = 0;
  uint8_t Lockout = 0;  // 1 = locked out
  std::string CurrentBase;
  int16_t Uploads = 0;
  int16_t Downloads = 0;
  double DownloadKB = 0;  // stored as a SixByteReal
  double UploadKB = 0;
  uint8_t HelpLev = 0;  // 3 = novice, anything else expert
  int16_t TimeLeft = 0;
  std::string LstDLchk;
  int16_t ReservedWord = 0;  // 0 in new records, never read
  std::string Option1;
  std::string Option2;  // [0] TerminalType, [1] '*' = non-stop display
  std::array<uint8_t, kUserReservedBytes> ReservedBytes{};

  // The bytes the record was unpacked from. PackUser starts from them and leaves a
  // field's bytes alone while its value is unchanged, so what lies behind a string's
  // length (and any odd encoding) survives a read-modify-write. Zero for a new record.
  std::array<uint8_t, kUserRecordSize> raw{};
};

// Where record number n (1 = the first) starts in ZUN.USR.
inline long UserRecordOffset(long number) { return (number - 1) * long(kUserRecordSize); }

UserRecord UnpackUser(const uint8_t* bytes);
void PackUser(const UserRecord& user, uint8_t* bytes);

}  // namespace zun
