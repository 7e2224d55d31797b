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

// A line wider than a base line, cut at the last blank that fits (or hard).
void WrapInto(std::string&& line, std::vector<std::string>& out) {
  if (line.size() <= kWidth) {
    out.push_back(std::move(line));
    return;
  }
  std::string_view rest = line;
  while (rest.size() > kWidth) {
    size_t cut = rest.rfind(' ', kWidth);
    if (cut == std::string::npos || cut == 0) cut = kWidth;
    out.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut == kWidth ? cut : cut + 1);
  }
  out.emplace_back(rest);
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

std::vector<std::vector<std::string>> StoredParts(MessageBody body) {
  std::vector<std::string> kludges, text, tail;
  kludges.reserve(body.kludges.size());
  for (const std::string& k : body.kludges) {
    std::string& line = kludges.emplace_back(1, '\x01');
    line.append(k, 0, kWidth - 1);
  }
  text.reserve(body.lines.size());
  for (std::string& l : body.lines) WrapInto(std::move(l), text);
  std::vector<NetNode> seen, path;
  for (const std::string& s : body.seen_by) ParseNetNodes(s, seen);
  std::sort(seen.begin(), seen.end());
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  for (const std::string& p : body.path) ParseNetNodes(p, path);
  for (const std::string& s : FormatNetNodes(seen, kSeenByWidth)) tail.push_back(std::string("SEEN-BY: ").append(s));
  for (const std::string& p : FormatNetNodes(path, kPathWidth)) tail.push_back(std::string("\x01PATH: ").append(p));

  const size_t room = size_t(kMessageLineCount);
  std::vector<std::vector<std::string>> parts;
  if (kludges.size() + text.size() + tail.size() <= room) {
    std::vector<std::string> all = std::move(kludges);
    all.reserve(all.size() + text.size() + tail.size());
    for (std::string& l : text) all.push_back(std::move(l));
    for (std::string& l : tail) all.push_back(std::move(l));
    parts.push_back(std::move(all));
    return parts;
  }
  // Each part: the kludges, its ZUNPART line, a share of the text; the last also the
  // SEEN-BY and PATH lines. Kludges are capped so every part has room for text.
  if (kludges.size() > room / 2) kludges.resize(room / 2);
  size_t share = room - kludges.size() - 1;
  std::vector<std::vector<std::string>> chunks;
  for (size_t at = 0; at < text.size(); at += share)
    chunks.emplace_back(text.begin() + long(at), text.begin() + long(std::min(text.size(), at + share)));
  if (tail.size() > share) tail.resize(share);
  if (chunks.empty() || chunks.back().size() + tail.size() > share) chunks.emplace_back();
  chunks.back().insert(chunks.back().end(), tail.begin(), tail.end());
  for (size_t i = 0; i < chunks.size(); ++i) {
    std::vector<std::string> part = kludges;
    part.push_back("\x01" + std::string(kPartKludge) + ": " + std::to_string(i + 1) + "/" +
                   std::to_string(chunks.size()));
    part.insert(part.end(), chunks[i].begin(), chunks[i].end());
    parts.push_back(std::move(part));
  }
  return parts;
}

MessageBody StoredBody(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r";
  return ParseMessageBody(text);
}

std::string StoredKludge(const std::vector<std::string>& lines, std::string_view name) {
  std::string value;
  for (const std::string& l : lines)
    if (!l.empty() && l[0] == '\x01' && KludgeLineValue(std::string_view(l).substr(1), name, value)) return value;
  return "";
}

std::string DupeKey(const std::vector<std::string>& lines, const MessageHeader& header) {
  std::string part = StoredKludge(lines, kPartKludge);
  std::string suffix = part.empty() ? "" : "#" + part.substr(0, part.find('/'));
  std::string msgid = StoredKludge(lines, "MSGID");
  if (!msgid.empty()) return "I" + msgid + suffix;
  std::string origin;
  for (const std::string& l : lines)
    if (l.rfind(" * Origin:", 0) == 0) origin = l;
  return "O" + origin + "|" + header.Date + " " + header.Time + "|" + header.Subject + "|" +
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
    std::vector<std::string> lines(MessageLines.begin() + 1, MessageLines.begin() + 1 + CurrentLineCount);
    bool network = std::any_of(lines.begin(), lines.end(),
                               [](const std::string& l) { return !l.empty() && l[0] == '\x01'; });
    // The first message with a key keeps it.
    index.number_of_key.emplace(network ? DupeKey(lines, CurrentHeader) : "I" + LocalMsgid(aka, tag, CurrentHeader), m);
  }
}

}  // namespace zun
