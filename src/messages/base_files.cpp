// The open base: M<n>.MES and M<n>.TXT of the current base, reading, appending and
// rewriting messages. File errors are not reported: a missing base reads nothing and
// writes nothing.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <vector>

#include "messages/message_base.h"
#include "pc/dosfs.h"
#include "pc/region_lock.h"

namespace zun {
namespace {

DosFile header_file;  // M<n>.MES
DosFile text_file;    // M<n>.TXT
HeaderBlock ahead;   // headers of header_file read ahead for a scan
std::string open_text;  // the open base's number as text

// A base's pack offset as its descriptor holds it now: a pack run meanwhile (zunbases,
// the board running) may have moved it. Kept when the descriptor cannot be read.
void RefreshPackOffset(const std::string& base_text, int32_t& pack_offset) {
  DosTextReader reader;
  if (!OpenText(reader, BaseFileName(base_text, ".USR"))) return;
  std::string line;
  int32_t offset = 0;
  if (!ReadTextLine(reader, line)) return;
  pack_offset = ParsePackLine(line, &offset) ? offset : 0;
}

// Opens a base's two files for reading and writing (a read-only file for reading: its
// saves are refused), a pending pack finished first; false when the pack cannot be
// finished (the base then reads as missing).
bool OpenBaseFiles(const std::string& text, DosFile& headers, DosFile& lines) {
  headers.Close();
  lines.Close();
  if (!FinishPendingPack(text)) return false;
  auto open = [](const std::string& name) {
    DosFile file = DosOpen(name, "r+b");
    return file ? std::move(file) : DosOpen(name, "rb");
  };
  headers = open(BaseFileName(text, ".MES"));
  lines = open(BaseFileName(text, ".TXT"));
  return true;
}

constexpr int32_t kBlockRecords = 256;  // about 40 KB of headers per read

long HeaderOffset(int32_t record) { return long(record) * long(kMessageHeaderSize); }

// The record of message m, or -1 when m is not in the open base.
int32_t RecordOf(int32_t m) {
  int64_t record = int64_t(m) - PackOffset - 1;
  if (record < 0 || record >= MessageCount()) return -1;
  return int32_t(record);
}

// Reads the block of headers that starts at `record` (at most kBlockRecords, fewer at
// the end of the file) under one shared lock over the range read. False when the
// record is not in the file.
bool LoadHeaderBlock(FILE* file, int32_t record, HeaderBlock& block) {
  block.count = 0;
  long records = StoredFileSize(file).value_or(0) / long(kMessageHeaderSize);
  if (record < 0 || record >= records) return false;
  long count = records - record;
  if (count > kBlockRecords) count = kBlockRecords;
  block.bytes.resize(size_t(count) * kMessageHeaderSize);
  long offset = HeaderOffset(record);
  {
    RegionLock lock(file, offset, long(block.bytes.size()), RegionLockKind::kRead);
    if (!ReadRecordAt(file, offset, block.bytes.data(), block.bytes.size())) return false;
  }
  block.first = record;
  block.count = int32_t(count);
  return true;
}

// The bytes of one header through the block, reading the block it falls in when needed.
const uint8_t* BlockHeader(FILE* file, int32_t record, HeaderBlock& block) {
  bool held = record >= block.first && record < block.first + block.count;
  if (!held && !LoadHeaderBlock(file, record, block)) return nullptr;
  return block.bytes.data() + size_t(record - block.first) * kMessageHeaderSize;
}

void ClearHeader(int32_t m) {
  CurrentHeader = MessageHeader{};
  CurrentHeader.Number = m;
  CurrentLineCount = 0;
}

}  // namespace

void OpenBase(int32_t base) {
  CloseBase();
  DropHeadersAhead();
  std::string text = BaseText(base);
  // A base half way through a pack that cannot be finished reads as missing; one on a
  // read-only disk (or with read-only files) is still read.
  if (!OpenBaseFiles(text, header_file, text_file)) return;
  open_text = text;
  if (header_file) RefreshPackOffset(open_text, PackOffset);
}

void CloseBase() {
  header_file.Close();
  text_file.Close();
  DropHeadersAhead();
}

void DropHeadersAhead() { ahead = HeaderBlock{}; }

bool ReadHeaderAhead(int32_t m) {
  int64_t record = int64_t(m) - PackOffset - 1;
  const uint8_t* bytes =
      header_file && record >= 0 && record <= INT32_MAX
          ? BlockHeader(header_file, int32_t(record), ahead)
          : nullptr;
  if (!bytes) {
    ClearHeader(m);
    return false;
  }
  CurrentHeader = UnpackMessageHeader(bytes);
  CurrentLineCount = 0;
  return true;
}

bool BaseIsOpen() { return bool(header_file); }

// One size query: every write of a base goes straight to the file (WriteRecordAt), so
// nothing waits in a buffer to be counted.
int32_t MessageCount() {
  long records = StoredFileSize(header_file).value_or(0) / long(kMessageHeaderSize);
  return records > INT32_MAX ? INT32_MAX : int32_t(records);
}

int32_t HighestMessage() { return PackOffset + MessageCount(); }

bool ReadMessage(int32_t m) {
  int32_t record = RecordOf(m);
  uint8_t bytes[kMessageHeaderSize];
  if (record < 0 || !ReadRecordLocked(header_file, HeaderOffset(record), bytes, sizeof bytes)) {
    ClearHeader(m);
    return false;
  }
  CurrentHeader = UnpackMessageHeader(bytes);
  int64_t count = int64_t(CurrentHeader.TextEnd) - CurrentHeader.TextStart;
  if (count < 0) count = 0;
  if (count > kMessageLineCount) count = kMessageLineCount;
  CurrentLineCount = 0;
  if (count == 0 || !text_file || CurrentHeader.TextStart < 0) return true;
  long first = long(CurrentHeader.TextStart) * long(kLineRecordSize);
  // A text file that ends early yields the lines it has.
  uint8_t line[kLineRecordSize];
  for (int k = 1; k <= int(count); ++k) {
    if (!ReadRecordAt(text_file, first + long(k - 1) * long(kLineRecordSize), line, sizeof line))
      break;
    MessageLines[size_t(k)] = UnpackLineRecord(line);
    CurrentLineCount = k;
  }
  return true;
}

bool AppendMessage(int count) {
  if (count < 0) count = 0;
  if (count > kMaxStoredLines) count = kMaxStoredLines;
  if (count > kMessageLineCount) count = kMessageLineCount;
  MessageBatch one;
  one.Start(CurrentHeader);
  for (int k = 1; k <= count; ++k) one.AddLine(MessageLines[size_t(k)]);
  if (!AppendBatch(one, 0, 1)) return false;
  CurrentHeader = one.headers[0];
  return true;
}

void MessageBatch::Clear() {
  headers.clear();
  line_ends.clear();
  records.clear();
}

void MessageBatch::Start(const MessageHeader& header) {
  headers.push_back(header);
  line_ends.push_back(records.size() / kLineRecordSize);
}

void MessageBatch::AddLine(std::string_view line) {
  const size_t most = size_t(std::min(kMaxStoredLines, kMessageLineCount));
  size_t first = line_ends.size() > 1 ? line_ends[line_ends.size() - 2] : 0;
  if (line_ends.empty() || line_ends.back() - first >= most) return;
  size_t at = records.size();
  records.resize(at + kLineRecordSize);
  PackLineRecord(line, records.data() + at);
  ++line_ends.back();
}

namespace {

bool AppendTo(FILE* mes_file, FILE* txt_file, const std::string& base_text, int32_t& pack_offset,
              MessageBatch& batch, size_t first, size_t count) {
  if (!mes_file || !txt_file) return false;
  if (count == 0) return true;
  // Another node appending to this base waits here until these messages are whole.
  RegionLock lock(mes_file, 0, LONG_MAX, RegionLockKind::kWrite);
  // A pack waited for here may have taken messages off the front.
  RefreshPackOffset(base_text, pack_offset);
  // A record cut short by a crash is overwritten rather than left to shift the rest.
  long stored = StoredFileSize(mes_file).value_or(0) / long(kMessageHeaderSize);
  int32_t records = stored > INT32_MAX ? INT32_MAX : int32_t(stored);
  std::optional<long> text_size = FileSize(txt_file);
  std::optional<long> header_size = FileSize(mes_file);
  if (!text_size || !header_size) return false;
  long text_start = *text_size / long(kLineRecordSize);
  size_t lines_from = first == 0 ? 0 : batch.line_ends[first - 1];
  size_t lines_to = batch.line_ends[first + count - 1];
  std::vector<uint8_t> headers(count * kMessageHeaderSize);
  for (size_t i = 0; i < count; ++i) {
    MessageHeader& h = batch.headers[first + i];
    size_t from = first + i == 0 ? 0 : batch.line_ends[first + i - 1];
    h.TextStart = int32_t(text_start + long(from - lines_from));
    h.TextEnd = int32_t(text_start + long(batch.line_ends[first + i] - lines_from));
    h.Number = pack_offset + records + int32_t(i) + 1;
    PackMessageHeader(h, headers.data() + i * kMessageHeaderSize);
  }
  // The lines go first, so a reader on another node never finds a header whose lines
  // are not there yet.
  size_t line_bytes = (lines_to - lines_from) * kLineRecordSize;
  bool ok = line_bytes == 0 || WriteRecordAt(txt_file, text_start * long(kLineRecordSize),
                                             batch.records.data() + lines_from * kLineRecordSize, line_bytes);
  if (ok) ok = WriteRecordAt(mes_file, HeaderOffset(records), headers.data(), headers.size());
  if (!ok) {
    // A full disk took part of it: both files go back to what they held, so no torn
    // line record and no orphan lines stay behind.
    TruncateFile(txt_file, *text_size);
    TruncateFile(mes_file, *header_size);
  }
  return ok;
}

}  // namespace

bool AppendBatch(MessageBatch& batch, size_t first, size_t count) {
  DropHeadersAhead();
  return AppendTo(header_file, text_file, open_text, PackOffset, batch, first, count);
}

bool OpenForAppending(AppendingBase& held, int32_t base) {
  held.base_text = BaseText(base);
  held.pack_offset = 0;
  return OpenBaseFiles(held.base_text, held.headers, held.lines) && held.headers && held.lines;
}

bool AppendBatch(AppendingBase& held, MessageBatch& batch, size_t first, size_t count) {
  return AppendTo(held.headers, held.lines, held.base_text, held.pack_offset, batch, first, count);
}

bool RewriteHeader(int32_t m) {
  int32_t record = RecordOf(m);
  if (record < 0) return false;
  DropHeadersAhead();
  uint8_t bytes[kMessageHeaderSize];
  PackMessageHeader(CurrentHeader, bytes);
  return WriteRecordLocked(header_file, HeaderOffset(record), bytes, sizeof bytes);
}

bool OpenHeaderScan(HeaderScan& scan, int32_t base) {
  CloseHeaderScan(scan);
  scan.file = DosOpen(BaseFileName(BaseText(base), ".MES"), "rb");
  return bool(scan.file);
}

int32_t ScanRecordCount(HeaderScan& scan) {
  long records = StoredFileSize(scan.file).value_or(0) / long(kMessageHeaderSize);
  return records > INT32_MAX ? INT32_MAX : int32_t(records);
}

bool ScanHeader(HeaderScan& scan, int32_t record, MessageHeader& header) {
  const uint8_t* bytes = scan.file ? BlockHeader(scan.file, record, scan.block) : nullptr;
  if (!bytes) return false;
  header = UnpackMessageHeader(bytes);
  return true;
}

void CloseHeaderScan(HeaderScan& scan) {
  scan.file.Close();
  scan.text.Close();
  scan.block = HeaderBlock{};
}

bool OpenTextScan(HeaderScan& scan, int32_t base) {
  if (!OpenHeaderScan(scan, base)) return false;
  scan.text = DosOpen(BaseFileName(BaseText(base), ".TXT"), "rb");
  return bool(scan.text);
}

bool ScanLines(HeaderScan& scan, const MessageHeader& header, std::vector<std::string>& lines) {
  lines.clear();
  int64_t count = int64_t(header.TextEnd) - header.TextStart;
  if (count <= 0 || header.TextStart < 0) return true;
  if (count > kMaxStoredLines) count = kMaxStoredLines;
  std::vector<uint8_t> bytes(size_t(count) * kLineRecordSize);
  long first = long(header.TextStart) * long(kLineRecordSize);
  // A text file that ends early yields the lines it has.
  if (!scan.text || std::fseek(scan.text, first, SEEK_SET) != 0) return false;
  size_t got = std::fread(bytes.data(), 1, bytes.size(), scan.text) / kLineRecordSize;
  for (size_t k = 0; k < got; ++k) lines.push_back(UnpackLineRecord(bytes.data() + k * kLineRecordSize));
  return true;
}

}  // namespace zun
