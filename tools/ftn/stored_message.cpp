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
  for (const std::string& s : FormatNetNodes(out.seen, kSeenByWidth)) out.Add("SEEN-BY: ", s);
  for (const std::string& p : FormatNetNodes(out.path, kPathWidth)) out.Add("\x01PATH: ", p);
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

std::string StoredKludge(std::span<const std::string_view> lines, std::string_view name) {
  std::string value;
  for (std::string_view l : lines)
    if (!l.empty() && l[0] == '\x01' && KludgeLineValue(l.substr(1), name, value)) return value;
  return "";
}

std::string DupeKey(std::span<const std::string_view> lines, const MessageHeader& header) {
  std::string part = StoredKludge(lines, kPartKludge);
  std::string suffix = part.empty() ? "" : "#" + part.substr(0, part.find('/'));
  std::string msgid = StoredKludge(lines, "MSGID");
  if (!msgid.empty()) return "I" + msgid + suffix;
  std::string_view origin;
  for (std::string_view l : lines)
    if (l.starts_with(" * Origin:")) origin = l;
  return "O" + std::string(origin) + "|" + header.Date + " " + header.Time + "|" + header.Subject + "|" +
         header.From + suffix;
}

std::string LocalMsgid(const FtnAddress& aka, const std::string& tag, const MessageHeader& h) {
  char serial[9];
  std::snprintf(serial, sizeof serial, "%08x",
                Fnv1a(tag + "|" + std::to_string(h.Number) + "|" + h.Date + "|" + h.Time + "|" +
                      h.From + "|" + h.Subject));
  return FormatFtnAddress(aka) + " " + serial;
}

int32_t* NumberOfMsgid(AreaIndex& index, const std::string& msgid) {
  std::string key = "I" + msgid;
  auto it = index.number_of_key.find(key);
  if (it == index.number_of_key.end()) it = index.number_of_key.find(key + "#1");
  return it == index.number_of_key.end() ? nullptr : &it->second;
}

void LoadAreaIndex(const std::string& tag, const FtnAddress& aka, AreaIndex& index) {
  for (int32_t m = PackOffset + 1; m <= HighestMessage(); ++m) {
    if (!ReadMessage(m)) continue;
    std::vector<std::string_view> lines(MessageLines.begin() + 1, MessageLines.begin() + 1 + CurrentLineCount);
    bool network = std::any_of(lines.begin(), lines.end(),
                               [](std::string_view l) { return !l.empty() && l[0] == '\x01'; });
    // The first message with a key keeps it.
    index.number_of_key.emplace(network ? DupeKey(lines, CurrentHeader) : "I" + LocalMsgid(aka, tag, CurrentHeader), m);
  }
}

}  // namespace zun
