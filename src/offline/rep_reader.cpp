// BBSID.MSG of a reply packet read into messages: the BBS id block, then each reply's
// header and text blocks, with the long addressee and subject of the extended format
// (kludge lines at the top of the text, or HEADERS.DAT). Everything is checked before
// anything is taken: a packet is whole and sound or it is refused.
#include <climits>
#include <cstring>
#include <map>
#include <string>

#include "offline/offline.h"
#include "shared/text.h"

namespace zun {
namespace {

constexpr std::string_view kPrivateFlags = "+*~`%^!#";
constexpr uint8_t kKilledFlag = 0xE2;

bool StartsWithNoCase(const std::string& line, std::string_view lead) {
  if (line.size() < lead.size()) return false;
  for (size_t i = 0; i < lead.size(); ++i)
    if (FirstUpper(std::string(1, line[i])) != FirstUpper(std::string(1, lead[i]))) return false;
  return true;
}

// The text blocks as lines: 0xE3 (or a line feed) ends a line, the blanks and NULs
// that fill the last block and trailing empty lines go.
std::vector<std::string> TextLines(const char* text, size_t size) {
  while (size > 0 && (text[size - 1] == ' ' || text[size - 1] == 0)) --size;
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < size; ++i) {
    char c = text[i];
    if (c == kQwkLineEnd || c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  while (!lines.empty() && TrimRight(lines.back()).empty()) lines.pop_back();
  return lines;
}

// Lines longer than a message line are wrapped at a blank where there is one.
void AddWrapped(std::vector<std::string>& out, std::string line) {
  line = TrimRight(line);
  while (line.size() > kMessageLineWidth) {
    size_t cut = line.rfind(' ', kMessageLineWidth);
    if (cut == std::string::npos || cut == 0) cut = kMessageLineWidth;
    out.push_back(TrimRight(line.substr(0, cut)));
    line = line.substr(cut);
    if (!line.empty() && line[0] == ' ') line.erase(0, 1);
  }
  out.push_back(line);
}

// The extended format's To:, From: and Subject: lines at the top of the text (and the
// empty line after them); From is never taken: the author is the caller.
size_t TakeKludges(const std::vector<std::string>& lines, RepMessage& m) {
  size_t k = 0;
  for (; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    if (StartsWithNoCase(line, "To:")) {
      m.To = TrimBlanks(line.substr(3));
    } else if (StartsWithNoCase(line, "Subject:")) {
      m.Subject = TrimBlanks(line.substr(8));
    } else if (!StartsWithNoCase(line, "From:")) {
      break;
    }
  }
  if (k > 0 && k < lines.size() && TrimRight(lines[k]).empty()) ++k;
  return k;
}

// HEADERS.DAT: a section per message, named by its header's offset in hexadecimal,
// with "Key: value" (or "Key=value") lines.
using HeaderSections = std::map<size_t, std::map<std::string, std::string>>;

HeaderSections ReadHeaderSections(const std::string& text) {
  HeaderSections sections;
  std::map<std::string, std::string>* current = nullptr;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = TrimRight(text.substr(at, end - at));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = end + 1;
    if (line.size() > 2 && line[0] == '[' && line.back() == ']') {
      std::string hex = line.substr(1, line.size() - 2);
      current = nullptr;
      if (hex.empty() || hex.size() > 12 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        continue;
      current = &sections[std::stoul(hex, nullptr, 16)];
      continue;
    }
    size_t colon = line.find_first_of(":=");
    if (!current || colon == std::string::npos) continue;
    (*current)[UpperStr(TrimBlanks(line.substr(0, colon)))] = TrimBlanks(line.substr(colon + 1));
  }
  return sections;
}

void TakeHeaderSection(const HeaderSections& sections, size_t offset, RepMessage& m) {
  auto found = sections.find(offset);
  if (found == sections.end()) return;
  auto value = [&](const char* key) -> const std::string* {
    auto it = found->second.find(key);
    return it == found->second.end() || it->second.empty() ? nullptr : &it->second;
  };
  if (const std::string* to = value("TO")) m.To = *to;
  if (const std::string* subject = value("SUBJECT")) m.Subject = *subject;
}

bool Refuse(std::string& error, const std::string& why) {
  error = why;
  return false;
}

}  // namespace

namespace {

bool ReadInto(const std::string& msg, const std::string& headers_dat, const std::string& bbs_id,
              std::vector<RepMessage>& out, std::string& error) {
  if (msg.empty() || msg.size() % kQwkBlockSize != 0)
    return Refuse(error, "The reply packet is cut short: it is not whole 128-byte blocks.");
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(msg.data());
  std::string id = TrimBlanks(std::string(msg.data(), 8));
  size_t nul = id.find('\0');
  if (nul != std::string::npos) id = TrimRight(id.substr(0, nul));
  if (UpperStr(id) != UpperStr(bbs_id))
    return Refuse(error, "The reply packet is for " + (id.empty() ? std::string("no board") : id) +
                             ", not for this board (" + bbs_id + ").");
  HeaderSections sections = ReadHeaderSections(headers_dat);
  size_t blocks = msg.size() / kQwkBlockSize;
  size_t block = 1;
  for (int n = 1; block < blocks; ++n) {
    std::string which = "Reply " + std::to_string(n);
    QwkHeader h = UnpackQwkHeader(bytes + block * kQwkBlockSize);
    bool ok = false;
    long count = ParseDecimal(h.Blocks, &ok);
    if (!ok || h.Blocks.empty() || count < 1)
      return Refuse(error, which + " has no block count: the packet is broken.");
    if (size_t(count) > blocks - block)
      return Refuse(error, which + " runs past the end of the packet: it is cut short.");
    RepMessage m;
    long conference = h.Number.empty() ? long(h.Conference) : ParseDecimal(h.Number, &ok);
    if (!ok || conference < 0 || conference > 65535)
      return Refuse(error, which + " names no conference: the packet is broken.");
    m.Base = int32_t(conference);
    m.To = h.To;
    m.Subject = h.Subject;
    m.Private = kPrivateFlags.find(h.Status) != std::string_view::npos;
    long reply_to = ParseDecimal(h.ReplyTo, &ok);
    m.ReplyTo = ok && reply_to > 0 && reply_to <= INT32_MAX ? int32_t(reply_to) : 0;
    std::vector<std::string> lines =
        TextLines(msg.data() + (block + 1) * kQwkBlockSize, size_t(count - 1) * kQwkBlockSize);
    size_t first = TakeKludges(lines, m);
    TakeHeaderSection(sections, block * kQwkBlockSize, m);
    for (size_t k = first; k < lines.size(); ++k) AddWrapped(m.Lines, lines[k]);
    block += size_t(count);
    if (h.Active == kKilledFlag) continue;  // deleted in the reader before it packed
    out.push_back(std::move(m));
  }
  return true;
}

}  // namespace

// A refused packet gives none of its replies.
bool ReadRepMessages(const std::string& msg, const std::string& headers_dat, const std::string& bbs_id,
                     std::vector<RepMessage>& out, std::string& error) {
  out.clear();
  if (ReadInto(msg, headers_dat, bbs_id, out, error)) return true;
  out.clear();
  return false;
}

uint64_t RepMessageDigest(const RepMessage& m) {
  // FNV-1a over everything that makes the reply what it is.
  uint64_t hash = 1469598103934665603ull;
  auto mix = [&](const std::string& text) {
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    hash = (hash ^ 0xFF) * 1099511628211ull;  // a field's end
  };
  mix(std::to_string(m.Base));
  mix(UpperStr(m.To));
  mix(m.Subject);
  mix(m.Private ? "P" : "");
  mix(std::to_string(m.ReplyTo));
  for (const std::string& line : m.Lines) mix(line);
  return hash;
}

}  // namespace zun
