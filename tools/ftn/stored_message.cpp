// A network message as lines of a base message, and what a base holds of them: the
// dupe keys and MSGIDs by number.
#include <algorithm>
#include <cstdio>

#include "tools/ftn/tosser.h"

namespace zun {
namespace {

constexpr size_t kWidth = kMessageLineWidth;
constexpr size_t kSeenByWidth = kWidth - 9;   // after "SEEN-BY: "
constexpr size_t kPathWidth = kWidth - 7;     // after 01h "PATH: "

// A line wider than a base line, cut at the last blank that fits (or hard), each
// piece handed to put.
template <class Put>
void Wrap(std::string_view rest, Put put) {
  while (rest.size() > kWidth) {
    size_t cut = rest.rfind(' ', kWidth);
    if (cut == std::string::npos || cut == 0) cut = kWidth;
    put(rest.substr(0, cut));
    rest.remove_prefix(cut == kWidth ? cut : cut + 1);
  }
  put(rest);
}

uint32_t Fnv1a(const std::string& text) {
  uint32_t h = 2166136261u;
  for (char c : text) {
    h ^= uint8_t(c);
    h *= 16777619u;
  }
  return h;
}

}  // namespace

void StoredLines::Add(std::string_view prefix, std::string_view text) {
  bytes.append(prefix).append(text);
  ends.push_back(bytes.size());
}

void StoreLines(const MessageBody& body, StoredLines& out) {
  out.bytes.clear();
  out.ends.clear();
  out.lines.clear();
  out.part_ends.clear();
  // The pieces first (kludges, text, SEEN-BY and PATH), one after another in bytes.
  for (const std::string& k : body.kludges) out.Add("\x01", std::string_view(k).substr(0, kWidth - 1));
  const size_t kludges = out.ends.size();
  for (const std::string& l : body.lines) Wrap(l, [&](std::string_view piece) { out.Add("", piece); });
  const size_t text = out.ends.size() - kludges;
  out.seen.clear();
  out.path.clear();
  for (const std::string& s : body.seen_by) ParseNetNodes(s, out.seen);
  std::sort(out.seen.begin(), out.seen.end());
  out.seen.erase(std::unique(out.seen.begin(), out.seen.end()), out.seen.end());
  for (const std::string& p : body.path) ParseNetNodes(p, out.path);
  FormatNetNodes(out.seen, kSeenByWidth, [&](std::string_view s) { out.Add("SEEN-BY: ", s); });
  FormatNetNodes(out.path, kPathWidth, [&](std::string_view p) { out.Add("\x01PATH: ", p); });
  const size_t tail = out.ends.size() - kludges - text;

  // Each part: the kludges, its ZUNPART line, a share of the text; the last also the
  // SEEN-BY and PATH lines. Kludges are capped so every part has room for text.
  const size_t room = size_t(kMessageLineCount);
  const bool whole = kludges + text + tail <= room;
  const size_t kept_kludges = whole ? kludges : std::min(kludges, room / 2);
  const size_t share = room - kept_kludges - 1;
  const size_t kept_tail = whole ? tail : std::min(tail, share);
  size_t parts = 1;
  if (!whole) {
    parts = (text + share - 1) / share;  // chunks of text
    size_t last = text - (parts == 0 ? 0 : (parts - 1) * share);
    if (parts == 0 || last + kept_tail > share) ++parts;
    for (size_t i = 0; i < parts; ++i)
      out.Add("", "\x01" + std::string(kPartKludge) + ": " + std::to_string(i + 1) + "/" + std::to_string(parts));
  }
  // Only now that bytes stops growing can the lines be seen through views.
  std::vector<std::string_view>& piece = out.pieces;
  piece.clear();
  for (size_t i = 0, from = 0; i < out.ends.size(); from = out.ends[i++])
    piece.emplace_back(out.bytes.data() + from, out.ends[i] - from);
  if (whole) {
    out.lines.assign(piece.begin(), piece.end());
    out.part_ends.push_back(out.lines.size());
    return;
  }
  const size_t first_tail = kludges + text;
  const size_t first_part_line = first_tail + tail;
  for (size_t i = 0; i < parts; ++i) {
    out.lines.insert(out.lines.end(), piece.begin(), piece.begin() + long(kept_kludges));
    out.lines.push_back(piece[first_part_line + i]);
    size_t from = kludges + std::min(text, i * share), to = kludges + std::min(text, (i + 1) * share);
    out.lines.insert(out.lines.end(), piece.begin() + long(from), piece.begin() + long(to));
    if (i + 1 == parts)
      out.lines.insert(out.lines.end(), piece.begin() + long(first_tail), piece.begin() + long(first_tail + kept_tail));
    out.part_ends.push_back(out.lines.size());
  }
}

std::span<const std::string_view> StoredLines::Part(size_t i) const {
  size_t from = i == 0 ? 0 : part_ends[i - 1];
  return std::span<const std::string_view>(lines.data() + from, part_ends[i] - from);
}

MessageBody StoredBody(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r";
  return ParseMessageBody(text);
}

void DupeKey(std::span<const std::string_view> lines, const MessageHeader& header, std::string& key) {
  // The first ZUNPART and the first MSGID kludge count, and the last origin line.
  std::string_view part, msgid, origin, value;
  bool has_part = false, has_msgid = false;
  for (std::string_view l : lines) {
    if (!l.empty() && l[0] == '\x01') {
      std::string_view k = l.substr(1);
      if (!has_part && KludgeLineValue(k, kPartKludge, value)) {
        part = value;
        has_part = true;
      } else if (!has_msgid && KludgeLineValue(k, "MSGID", value)) {
        msgid = value;
        has_msgid = true;
      }
    } else if (l.starts_with(" * Origin:")) {
      origin = l;
    }
  }
  key.clear();
  if (!msgid.empty()) {
    key.append("I").append(msgid);
  } else {
    key.append("O").append(origin).append("|").append(header.Date).append(" ").append(header.Time);
    key.append("|").append(header.Subject).append("|").append(header.From);
  }
  if (!part.empty()) key.append("#").append(part.substr(0, part.find('/')));
}

std::string LocalMsgid(const FtnAddress& aka, const std::string& tag, const MessageHeader& h) {
  char serial[9];
  std::snprintf(serial, sizeof serial, "%08x",
                Fnv1a(tag + "|" + std::to_string(h.Number) + "|" + h.Date + "|" + h.Time + "|" +
                      h.From + "|" + h.Subject));
  return FormatFtnAddress(aka) + " " + serial;
}

namespace {

constexpr uint64_t kRemovedSlot = 0xFFFFFFFFull;  // the id part of a removed key's slot

uint64_t KeyHash(std::string_view key) { return std::hash<std::string_view>{}(key); }

std::string_view KeyOf(const AreaIndex& index, const AreaIndex::Entry& e) {
  return std::string_view(index.keys).substr(e.key_at, e.key_size);
}

// The slot holding key, or the empty slot where it would go.
size_t SlotOf(const AreaIndex& index, std::string_view key, uint64_t hash) {
  const size_t mask = index.table.size() - 1;
  const uint64_t tag = hash & ~0xFFFFFFFFull;
  for (size_t at = size_t(hash) & mask;; at = (at + 1) & mask) {
    uint64_t slot = index.table[at];
    if (slot == 0) return at;
    uint64_t id = (slot & 0xFFFFFFFFull) - 1;
    if ((slot & ~0xFFFFFFFFull) == tag && (slot & 0xFFFFFFFFull) != kRemovedSlot &&
        KeyOf(index, index.entries[id]) == key)
      return at;
  }
}

// A table of at least twice the slots the keys need, every key that is not removed in it.
void Rebuild(AreaIndex& index, size_t keys) {
  size_t size = 1024;
  while (size < keys * 2) size *= 2;
  index.table.assign(size, 0);
  index.used = 0;
  const size_t mask = size - 1;
  for (size_t id = 0; id < index.entries.size(); ++id) {
    const AreaIndex::Entry& e = index.entries[id];
    if (e.removed) continue;
    size_t at = size_t(e.hash) & mask;
    while (index.table[at] != 0) at = (at + 1) & mask;
    index.table[at] = (e.hash & ~0xFFFFFFFFull) | (id + 1);
    ++index.used;
  }
}

}  // namespace

void ReserveKeys(AreaIndex& index, size_t more) {
  size_t keys = index.used + more;
  if (keys * 2 > index.table.size()) Rebuild(index, keys);
  index.entries.reserve(index.entries.size() + more);
}

uint32_t AddKey(AreaIndex& index, std::string_view key, bool& added) {
  if ((index.used + 1) * 2 > index.table.size()) Rebuild(index, index.used + 1);
  uint64_t hash = KeyHash(key);
  size_t at = SlotOf(index, key, hash);
  added = index.table[at] == 0;
  if (!added) return uint32_t((index.table[at] & 0xFFFFFFFFull) - 1);
  uint32_t id = uint32_t(index.entries.size());
  index.entries.push_back({hash, uint32_t(index.keys.size()), uint32_t(key.size()), 0, false});
  index.keys.append(key);
  index.table[at] = (hash & ~0xFFFFFFFFull) | (uint64_t(id) + 1);
  ++index.used;
  return id;
}

uint32_t FindKey(const AreaIndex& index, std::string_view key) {
  if (index.table.empty()) return kNoEntry;
  size_t at = SlotOf(index, key, KeyHash(key));
  return index.table[at] == 0 ? kNoEntry : uint32_t((index.table[at] & 0xFFFFFFFFull) - 1);
}

void RemoveKey(AreaIndex& index, uint32_t id) {
  AreaIndex::Entry& e = index.entries[id];
  size_t at = SlotOf(index, KeyOf(index, e), e.hash);
  // The slot stays taken (later keys may have probed past it) but matches nothing.
  if (index.table[at] != 0) index.table[at] |= kRemovedSlot;
  e.removed = true;
}

uint32_t EntryOfMsgid(const AreaIndex& index, const std::string& msgid) {
  std::string key = "I" + msgid;
  uint32_t id = FindKey(index, key);
  return id != kNoEntry ? id : FindKey(index, key + "#1");
}

bool LoadAreaIndex(int32_t base, int32_t pack_offset, const std::string& tag, const FtnAddress& aka,
                   AreaIndex& index) {
  HeaderScan scan;
  if (!OpenTextScan(scan, base)) return false;
  std::string key;
  std::vector<std::string> text;
  std::vector<std::string_view> lines;
  MessageHeader header;
  const int32_t records = ScanRecordCount(scan);
  ReserveKeys(index, size_t(records));
  for (int32_t r = 0; r < records; ++r) {
    if (!ScanHeader(scan, r, header) || !ScanLines(scan, header, text)) continue;
    // As a reader sees the message: at most the lines the message buffer holds.
    if (text.size() > size_t(kMessageLineCount)) text.resize(size_t(kMessageLineCount));
    lines.assign(text.begin(), text.end());
    bool network = std::any_of(lines.begin(), lines.end(),
                               [](std::string_view l) { return !l.empty() && l[0] == '\x01'; });
    if (network)
      DupeKey(lines, header, key);
    else
      key = "I" + LocalMsgid(aka, tag, header);
    // The first message with a key keeps it.
    bool added = false;
    uint32_t id = AddKey(index, key, added);
    if (added) index.entries[id].number = pack_offset + r + 1;
  }
  return true;
}

}  // namespace zun
