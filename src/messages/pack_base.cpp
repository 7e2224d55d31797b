// Packing a message base: killed messages' lines leave M<n>.TXT and the killed messages
// at the front of M<n>.MES go, counted into the descriptor's pack offset, so every
// remaining message keeps its number and every last-read pointer (M<n>.LMR, untouched)
// still means the same message. Killed messages further on keep their header (their
// number must not move) with no lines.
//
// All or nothing: the new files are written beside the old (M<n>.PKM, .PKT, .PKU) and
// made durable, then the journal M<n>.PKJ is put in place in one rename: that is the
// commit. The new contents are then copied over the base's files in place (nodes keep
// their open files and locks), the journal goes, and the staged files last. Whoever
// finds the journal later (the tool run again, a node opening the base) copies again;
// staged files without a journal are what a pack cut short before its commit left, and
// are removed. The whole of it runs under the write lock of M<n>.MES, the lock every
// node's save and header rewrite waits for.
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "messages/message_base.h"
#include "pc/dosfs.h"
#include "pc/region_lock.h"
#include "shared/bytes.h"
#include "shared/text.h"

namespace zun {
namespace {

struct Staged {
  const char* ext;     // of the base's file
  const char* staged;  // of its new contents
};
constexpr Staged kStaged[] = {{".MES", ".PKM"}, {".TXT", ".PKT"}, {".USR", ".PKU"}};

std::string JournalName(const std::string& text) { return BaseFileName(text, ".PKJ"); }

std::optional<std::string> ReadWhole(const std::string& dos_path) {
  DosFile file = DosOpen(dos_path, "rb");
  std::optional<long> size = file ? FileSize(file) : std::nullopt;
  if (!size) return std::nullopt;
  std::string bytes(size_t(*size), '\0');
  if (*size > 0 && !ReadRecordAt(file, 0, bytes.data(), bytes.size())) return std::nullopt;
  return bytes;
}

// The contents put over a file that is already open (M<n>.MES under its lock) or
// opened here, written through to the disk.
bool OverwriteInPlace(FILE* file, const std::string& bytes) {
  return (bytes.empty() || WriteRecordAt(file, 0, bytes.data(), bytes.size())) &&
         TruncateFile(file, long(bytes.size())) && SyncFile(file);
}

void RemoveStaged(const std::string& text) {
  for (const Staged& s : kStaged) {
    DosDelete(BaseFileName(text, s.staged));
    RemoveReplaceLeftovers(BaseFileName(text, s.staged));
  }
  RemoveReplaceLeftovers(JournalName(text));
}

// With the journal in place and the lock held: the staged files over the base's.
// The journal names the files it covers with their sizes.
bool ApplyJournal(const std::string& text, FILE* headers, const PackStep& step) {
  std::vector<std::string> journal;
  if (!ReadTextLines(JournalName(text), journal)) return false;
  int n = 0;
  for (const Staged& s : kStaged) {
    bool listed = false;
    for (const std::string& line : journal) listed = listed || line == s.staged;
    if (!listed) continue;
    std::optional<std::string> bytes = ReadWhole(BaseFileName(text, s.staged));
    if (!bytes) return false;
    // The descriptor is read whole by whoever opens it: renamed over. The others are
    // held open by nodes: written in place.
    std::string ext = s.ext;
    bool ok;
    if (ext == ".USR") {
      ok = ReplaceFile(BaseFileName(text, s.ext), *bytes);
    } else if (ext == ".MES") {
      ok = OverwriteInPlace(headers, *bytes);
    } else {
      DosFile file = DosOpen(BaseFileName(text, s.ext), "r+b");
      ok = file && OverwriteInPlace(file, *bytes);
    }
    if (!ok) return false;
    if (step) step(++n + 10);
  }
  if (!DosDelete(JournalName(text))) return false;
  if (step) step(20);
  RemoveStaged(text);
  return true;
}

// Settles what an earlier pack left, the lock held: finished when it committed, undone
// when it did not. False when a committed pack cannot be finished.
bool Settle(const std::string& text, FILE* headers, const PackStep& step) {
  if (DosFileExists(JournalName(text))) return ApplyJournal(text, headers, step);
  RemoveStaged(text);
  return true;
}

}  // namespace

bool PackPending(const std::string& text) { return DosFileExists(JournalName(text)); }

bool FinishPendingPack(const std::string& text) {
  if (!DosFileExists(JournalName(text))) return true;
  DosFile headers = DosOpen(BaseFileName(text, ".MES"), "r+b");
  if (!headers) return false;
  RegionLock lock(headers, 0, LONG_MAX, RegionLockKind::kWrite);
  // The pack that holds the lock may have finished while this waited.
  if (!DosFileExists(JournalName(text))) return true;
  return ApplyJournal(text, headers, nullptr);
}

bool PackBase(int32_t base, PackResult& result, const PackStep& step) {
  result = PackResult{};
  std::string text = BaseText(base);
  DosFile headers = DosOpen(BaseFileName(text, ".MES"), "r+b");
  if (!headers) {
    result.error = "cannot open " + BaseFileName(text, ".MES") + " for writing";
    return false;
  }
  RegionLock lock(headers, 0, LONG_MAX, RegionLockKind::kWrite);
  if (!Settle(text, headers, step)) {
    result.error = "a pack cut short cannot be finished: " + JournalName(text) + " stays for the next run";
    return false;
  }
  std::vector<std::string> descriptor;
  std::optional<std::string> old_headers = ReadWhole(BaseFileName(text, ".MES"));
  std::optional<std::string> old_lines = ReadWhole(BaseFileName(text, ".TXT"));
  if (!ReadTextLines(BaseFileName(text, ".USR"), descriptor) || !old_headers || !old_lines) {
    result.error = "base " + text + " lacks M" + text + ".USR, .MES or .TXT";
    return false;
  }
  int32_t offset = 0;
  size_t name_at = 0;  // the descriptor's lines after its pack lines
  while (name_at < descriptor.size() && ParsePackLine(descriptor[name_at], name_at == 0 ? &offset : nullptr)) ++name_at;

  // A torn record at the end (a save cut short) is no message: it goes.
  int32_t records = int32_t(old_headers->size() / kMessageHeaderSize);
  int64_t line_records = int64_t(old_lines->size() / kLineRecordSize);
  const uint8_t* in = reinterpret_cast<const uint8_t*>(old_headers->data());
  int32_t front = 0;
  while (front < records && UnpackMessageHeader(in + size_t(front) * kMessageHeaderSize).Status == kStatusKilled)
    ++front;
  std::string new_headers, new_lines;
  new_headers.reserve(old_headers->size());
  new_lines.reserve(old_lines->size());
  for (int32_t r = front; r < records; ++r) {
    MessageHeader h = UnpackMessageHeader(in + size_t(r) * kMessageHeaderSize);
    int64_t first = h.TextStart, end = h.TextEnd;
    if (end > line_records) end = line_records;  // lines the text file never got
    if (first < 0 || h.Status == kStatusKilled || end < first) end = first = 0;
    int32_t at = int32_t(new_lines.size() / kLineRecordSize);
    new_lines.append(*old_lines, size_t(first) * kLineRecordSize, size_t(end - first) * kLineRecordSize);
    if (h.Status == kStatusKilled) ++result.emptied;
    h.TextStart = at;
    h.TextEnd = at + int32_t(end - first);
    uint8_t bytes[kMessageHeaderSize];
    PackMessageHeader(h, bytes);
    new_headers.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  result.dropped = front;
  result.pack_offset = offset + front;
  result.lines_before = line_records;
  result.lines_after = int64_t(new_lines.size() / kLineRecordSize);
  if (new_headers == *old_headers && new_lines == *old_lines) return true;  // nothing to pack

  // The descriptor changes only when messages leave the front: one pack line, the rest
  // as it was.
  std::vector<std::string> journal = {".PKM", ".PKT"};
  bool new_descriptor = front > 0;
  if (new_descriptor) {
    std::string bytes = "PACK: " + std::to_string(result.pack_offset) + "\r\n";
    for (size_t i = name_at; i < descriptor.size(); ++i) bytes += descriptor[i] + "\r\n";
    if (!ReplaceFile(BaseFileName(text, ".PKU"), bytes)) {
      result.error = "cannot write " + BaseFileName(text, ".PKU");
      RemoveStaged(text);
      return false;
    }
    journal.push_back(".PKU");
  }
  if (step) step(1);
  bool staged = ReplaceFile(BaseFileName(text, ".PKM"), new_headers);
  if (staged && step) step(2);
  staged = staged && ReplaceFile(BaseFileName(text, ".PKT"), new_lines);
  if (!staged) {
    result.error = "cannot write the packed files beside the base (disk full?); the base is as it was";
    RemoveStaged(text);
    return false;
  }
  if (step) step(3);
  std::string journal_text;
  for (const std::string& line : journal) journal_text += line + "\r\n";
  if (!ReplaceFile(JournalName(text), journal_text)) {
    result.error = "cannot write " + JournalName(text) + "; the base is as it was";
    RemoveStaged(text);
    return false;
  }
  if (step) step(4);
  if (!ApplyJournal(text, headers, step)) {
    result.error = "the pack is committed but not yet copied over the base: run the pack again";
    return false;
  }
  result.packed = true;
  return true;
}

}  // namespace zun
