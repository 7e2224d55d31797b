// A QWK packet's files in memory: MESSAGES.DAT in 128-byte blocks, an .NDX file per
// conference and PERSONAL.NDX, HEADERS.DAT, CONTROL.DAT, DOOR.ID, TOREADER.EXT and the
// board's welcome, news and goodbye texts.
#include <cstdio>
#include <string>

#include "offline/offline.h"
#include "shared/text.h"

namespace zun {
namespace {

constexpr const char* kProducer = "Produced by ZUN offline mail";
constexpr char kKludgeLead = 0x01;  // a network's control line inside the text

std::string Crlf(const std::string& line) { return line + "\r\n"; }

std::string IndexName(int32_t base) {
  char name[16];
  std::snprintf(name, sizeof name, "%03d.NDX", int(base));
  return name;
}

void AddIndexRecord(std::string& index, uint32_t block, int32_t base) {
  uint8_t record[5];
  PackMbfNumber(block, record);
  record[4] = uint8_t(base);
  index.append(reinterpret_cast<const char*>(record), sizeof record);
}

char StatusFlag(const MessageHeader& h) {
  if (!IsPrivateStatus(h.Status)) return ' ';
  return h.Received ? '*' : '+';
}

}  // namespace

QwkPacketWriter::QwkPacketWriter(const PacketFrame& frame) : frame_(frame) {
  messages_.assign(kQwkBlockSize, ' ');
  messages_.replace(0, std::string(kProducer).size(), kProducer);
}

void QwkPacketWriter::Add(const PacketMessage& m) {
  const MessageHeader& h = m.Header;
  // Fields longer than the header holds go first in the text, as the extended format's
  // kludge lines, followed by an empty line.
  text_.clear();
  bool kludges = false;
  auto kludge = [&](const char* label, const std::string& value) {
    if (value.size() <= kQwkFieldWidth) return;
    text_ += label + value + kQwkLineEnd;
    kludges = true;
  };
  kludge("To: ", h.To);
  kludge("From: ", h.From);
  kludge("Subject: ", h.Subject);
  if (kludges) text_ += kQwkLineEnd;
  for (const std::string& line : m.Lines) {
    if (!line.empty() && line[0] == kKludgeLead) continue;
    text_ += line;
    text_ += kQwkLineEnd;
  }
  size_t text_blocks = (text_.size() + kQwkBlockSize - 1) / kQwkBlockSize;
  if (text_blocks == 0) text_blocks = 1;
  text_.resize(text_blocks * kQwkBlockSize, ' ');

  ++count_;
  QwkHeader q;
  q.Status = StatusFlag(h);
  q.Number = std::to_string(h.Number);
  q.Date = h.Date;
  q.Time = h.Time.substr(0, 5);
  q.To = h.To;
  q.From = h.From;
  q.Subject = h.Subject;
  q.ReplyTo = h.ReplyTo > 0 ? std::to_string(h.ReplyTo) : "";
  q.Blocks = std::to_string(text_blocks + 1);
  q.Conference = uint16_t(m.Base);
  q.LogicalNumber = uint16_t(count_);

  size_t offset = messages_.size();
  uint32_t block = uint32_t(offset / kQwkBlockSize + 1);  // counted from 1, the producer's block first
  uint8_t header[kQwkBlockSize];
  PackQwkHeader(q, header);
  messages_.append(reinterpret_cast<const char*>(header), sizeof header);
  messages_ += text_;

  AddIndexRecord(indexes_[m.Base], block, m.Base);
  if (UpperStr(h.To) == UpperStr(frame_.CallerName)) AddIndexRecord(personal_, block, m.Base);

  char section[24];
  std::snprintf(section, sizeof section, "[%zx]", offset);
  headers_ += Crlf(section) + Crlf("To: " + h.To) + Crlf("From: " + h.From) + Crlf("Subject: " + h.Subject);
}

PacketFiles QwkPacketWriter::Finish() {
  PacketFiles files;
  std::string control;
  control += Crlf(frame_.BoardName);
  control += Crlf("");  // city
  control += Crlf("");  // telephone
  control += Crlf(frame_.SysopName);
  control += Crlf("0," + frame_.BbsId);
  control += Crlf(frame_.Date + "," + frame_.Time);
  control += Crlf(UpperStr(frame_.CallerName));
  control += Crlf("");
  control += Crlf("0");
  control += Crlf(std::to_string(count_));
  control += Crlf(std::to_string(long(frame_.Bases.size()) - 1));
  std::string toreader;
  for (const PacketBase& base : frame_.Bases) {
    control += Crlf(std::to_string(base.Number));
    control += Crlf(base.Name);
    if (base.Chosen) toreader += Crlf("AREA " + std::to_string(base.Number) + " a");
  }
  auto text_file = [&](const char* name, const std::string& bytes) {
    control += Crlf(bytes.empty() ? "" : name);
    if (!bytes.empty()) files[name] = bytes;
  };
  text_file("HELLO", frame_.Welcome);
  text_file("NEWS", frame_.News);
  text_file("GOODBYE", frame_.Goodbye);
  files["CONTROL.DAT"] = control;
  files["DOOR.ID"] = Crlf("DOOR = ZUN") + Crlf("VERSION = 1.0") + Crlf("SYSTEM = ZUN") +
                     Crlf("CONTROLNAME = ZUN") + Crlf("MIXEDCASE = YES");
  files["TOREADER.EXT"] = toreader;
  files["MESSAGES.DAT"] = std::move(messages_);
  files["HEADERS.DAT"] = std::move(headers_);
  for (auto& [base, index] : indexes_) files[IndexName(base)] = std::move(index);
  if (!personal_.empty()) files["PERSONAL.NDX"] = std::move(personal_);
  return files;
}

}  // namespace zun
