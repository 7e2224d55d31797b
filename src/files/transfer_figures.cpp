// The figures shown before a transfer and the line an upload adds to its list.
#include <string>

#include "files/files.h"
#include "shared/text.h"

namespace zun {
namespace {

constexpr int kListNameWidth = 13;
constexpr int kListSizeEnd = 20;  // the column where the size ends
constexpr size_t kMaxDescription = 49;

int64_t RoundedDivision(int64_t value, int64_t divisor) { return (value + divisor / 2) / divisor; }

}  // namespace

int64_t RoundedKilobytes(int64_t size) { return RoundedDivision(size, 1024); }

int64_t TransferMinutes(int64_t size, int speed_factor) {
  // A call below 300 bps has factor 0; it is timed as a 300 bps one rather than divided by zero.
  int64_t factor = speed_factor < 1 ? 1 : speed_factor;
  int64_t minutes = ((RoundedKilobytes(size) * 40) / 60) / factor;
  return minutes == 0 ? 1 : minutes;
}

int64_t TransferBlocks(int64_t size, const std::string& protocol_name) {
  return RoundedDivision(size, protocol_name.find("Ymodem") != std::string::npos ? 1024 : 128);
}

std::string UploadListLine(const std::string& name, int64_t size, const std::string& date,
                           const std::string& description) {
  std::string line = name;
  if (line.size() < size_t(kListNameWidth)) line += std::string(kListNameWidth - line.size(), ' ');
  std::string size_text = std::to_string(size);
  int pad = kListSizeEnd - kListNameWidth - int(size_text.size());
  if (pad > 0) line += std::string(size_t(pad), ' ');
  return line + size_text + " " + date + " " + Cut(description, kMaxDescription);
}

}  // namespace zun
