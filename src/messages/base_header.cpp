// The 161-byte MessageHeader of M<n>.MES and the 81-byte line record of M<n>.TXT.
#include <cstring>

#include "messages/message_base.h"
#include "shared/bytes.h"

namespace zun {
namespace {

// Offsets of the header's fields.
constexpr size_t kNumberAt = 0;
constexpr size_t kToAt = 4;
constexpr size_t kFromAt = 45;
constexpr size_t kSubjectAt = 86;
constexpr size_t kStatusAt = 127;
constexpr size_t kReceivedAt = 128;
constexpr size_t kDateAt = 129;
constexpr size_t kTimeAt = 138;
constexpr size_t kReplyToAt = 147;
constexpr size_t kSenderRecordAt = 151;
constexpr size_t kTextStartAt = 153;
constexpr size_t kTextEndAt = 157;
static_assert(kTextEndAt + 4 == kMessageHeaderSize);

}  // namespace

bool IsPrivateStatus(uint8_t status) { return status == 1 || status == 3; }
bool IsPublicStatus(uint8_t status) { return status == 0 || status == 2; }

void PackMessageHeader(const MessageHeader& header, uint8_t* bytes) {
  std::memset(bytes, 0, kMessageHeaderSize);
  PutI32(bytes + kNumberAt, header.Number);
  PutPStringClean(bytes + kToAt, kHeaderNameWidth, header.To);
  PutPStringClean(bytes + kFromAt, kHeaderNameWidth, header.From);
  PutPStringClean(bytes + kSubjectAt, kHeaderNameWidth, header.Subject);
  bytes[kStatusAt] = header.Status;
  bytes[kReceivedAt] = header.Received;
  PutPStringClean(bytes + kDateAt, kHeaderDateWidth, header.Date);
  PutPStringClean(bytes + kTimeAt, kHeaderDateWidth, header.Time);
  PutI32(bytes + kReplyToAt, header.ReplyTo);
  PutI16(bytes + kSenderRecordAt, header.SenderRecord);
  PutI32(bytes + kTextStartAt, header.TextStart);
  PutI32(bytes + kTextEndAt, header.TextEnd);
}

MessageHeader UnpackMessageHeader(const uint8_t* bytes) {
  MessageHeader header;
  header.Number = GetI32(bytes + kNumberAt);
  header.To = GetPString(bytes + kToAt, kHeaderNameWidth);
  header.From = GetPString(bytes + kFromAt, kHeaderNameWidth);
  header.Subject = GetPString(bytes + kSubjectAt, kHeaderNameWidth);
  header.Status = bytes[kStatusAt];
  header.Received = bytes[kReceivedAt];
  header.Date = GetPString(bytes + kDateAt, kHeaderDateWidth);
  header.Time = GetPString(bytes + kTimeAt, kHeaderDateWidth);
  header.ReplyTo = GetI32(bytes + kReplyToAt);
  header.SenderRecord = GetI16(bytes + kSenderRecordAt);
  header.TextStart = GetI32(bytes + kTextStartAt);
  header.TextEnd = GetI32(bytes + kTextEndAt);
  return header;
}

void PackLineRecord(std::string_view line, uint8_t* bytes) {
  PutPStringClean(bytes, kMessageLineWidth, line);
}

std::string UnpackLineRecord(const uint8_t* bytes) {
  return GetPString(bytes, kMessageLineWidth);
}

}  // namespace zun
