#include "shared/user_record.h"

#include <cmath>
#include <cstring>

#include "shared/bytes.h"
#include "shared/six_byte_real.h"

namespace zun {
namespace {

// Byte offsets of the layout.
constexpr size_t kNameAt = 0;
constexpr size_t kFromAt = 41;
constexpr size_t kPhoneAt = 82;
constexpr size_t kDOBAt = 96;
constexpr size_t kComputerAt = 105;
constexpr size_t kPasswordAt = 126;
constexpr size_t kFirstCallAt = 147;
constexpr size_t kLastCallAt = 156;
constexpr size_t kSecLevelAt = 165;
constexpr size_t kCallsAt = 167;
constexpr size_t kLockoutAt = 169;
constexpr size_t kCurrentBaseAt = 170;
constexpr size_t kUploadsAt = 197;
constexpr size_t kDownloadsAt = 199;
constexpr size_t kDownloadKBAt = 201;
constexpr size_t kUploadKBAt = 207;
constexpr size_t kHelpLevAt = 213;
constexpr size_t kTimeLeftAt = 214;
constexpr size_t kLstDLchkAt = 216;
constexpr size_t kReservedWordAt = 225;
constexpr size_t kOption1At = 227;
constexpr size_t kOption2At = 308;
constexpr size_t kReservedBytesAt = 389;
static_assert(kReservedBytesAt + kUserReservedBytes == kUserRecordSize);

// Writes a string only when it differs from what the bytes already hold: an unchanged
// field keeps its length byte and tail exactly.
void PutString(uint8_t* p, size_t width, const std::string& value) {
  if (GetPString(p, width) != value) PutPString(p, width, value);
}

void PutReal(uint8_t* p, double value) {
  double stored = SixByteRealToDouble(GetSixByteReal(p));
  // Compare bit patterns so -0 and 0 differ; a NaN never matches and is re-encoded.
  if (!(stored == value && std::signbit(stored) == std::signbit(value)))
    PutSixByteReal(p, DoubleToSixByteReal(value));
}

}  // namespace

UserRecord UnpackUser(const uint8_t* b) {
  UserRecord u;
  std::memcpy(u.raw.data(), b, kUserRecordSize);
  u.Name = GetPString(b + kNameAt, kNameWidth);
  u.From = GetPString(b + kFromAt, kFromWidth);
  u.Phone = GetPString(b + kPhoneAt, kPhoneWidth);
  u.DOB = GetPString(b + kDOBAt, kDOBWidth);
  u.Computer = GetPString(b + kComputerAt, kComputerWidth);
  u.Password = GetPString(b + kPasswordAt, kPasswordWidth);
  u.FirstCall = GetPString(b + kFirstCallAt, kDateWidth);
  u.LastCall = GetPString(b + kLastCallAt, kDateWidth);
  u.SecLevel = GetI16(b + kSecLevelAt);
  u.Calls = GetI16(b + kCallsAt);
  u.Lockout = b[kLockoutAt];
  u.CurrentBase = GetPString(b + kCurrentBaseAt, kCurrentBaseWidth);
  u.Uploads = GetI16(b + kUploadsAt);
  u.Downloads = GetI16(b + kDownloadsAt);
  u.DownloadKB = SixByteRealToDouble(GetSixByteReal(b + kDownloadKBAt));
  u.UploadKB = SixByteRealToDouble(GetSixByteReal(b + kUploadKBAt));
  u.HelpLev = b[kHelpLevAt];
  u.TimeLeft = GetI16(b + kTimeLeftAt);
  u.LstDLchk = GetPString(b + kLstDLchkAt, kDateWidth);
  u.ReservedWord = GetI16(b + kReservedWordAt);
  u.Option1 = GetPString(b + kOption1At, kOptionWidth);
  u.Option2 = GetPString(b + kOption2At, kOptionWidth);
  std::memcpy(u.ReservedBytes.data(), b + kReservedBytesAt, kUserReservedBytes);
  return u;
}

void PackUser(const UserRecord& u, uint8_t* b) {
  std::memcpy(b, u.raw.data(), kUserRecordSize);
  PutString(b + kNameAt, kNameWidth, u.Name);
  PutString(b + kFromAt, kFromWidth, u.From);
  PutString(b + kPhoneAt, kPhoneWidth, u.Phone);
  PutString(b + kDOBAt, kDOBWidth, u.DOB);
  PutString(b + kComputerAt, kComputerWidth, u.Computer);
  PutString(b + kPasswordAt, kPasswordWidth, u.Password);
  PutString(b + kFirstCallAt, kDateWidth, u.FirstCall);
  PutString(b + kLastCallAt, kDateWidth, u.LastCall);
  PutI16(b + kSecLevelAt, u.SecLevel);
  PutI16(b + kCallsAt, u.Calls);
  b[kLockoutAt] = u.Lockout;
  PutString(b + kCurrentBaseAt, kCurrentBaseWidth, u.CurrentBase);
  PutI16(b + kUploadsAt, u.Uploads);
  PutI16(b + kDownloadsAt, u.Downloads);
  PutReal(b + kDownloadKBAt, u.DownloadKB);
  PutReal(b + kUploadKBAt, u.UploadKB);
  b[kHelpLevAt] = u.HelpLev;
  PutI16(b + kTimeLeftAt, u.TimeLeft);
  PutString(b + kLstDLchkAt, kDateWidth, u.LstDLchk);
  PutI16(b + kReservedWordAt, u.ReservedWord);
  PutString(b + kOption1At, kOptionWidth, u.Option1);
  PutString(b + kOption2At, kOptionWidth, u.Option2);
  std::memcpy(b + kReservedBytesAt, u.ReservedBytes.data(), kUserReservedBytes);
}

}  // namespace zun
