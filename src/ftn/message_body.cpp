// A message's text taken apart into the AREA line, kludges, the lines a reader sees,
// SEEN-BY and PATH, and put together again.
#include "ftn/ftn.h"

namespace zun {
namespace {

constexpr std::string_view kSeenBy = "SEEN-BY: ";
constexpr std::string_view kSeenByMark = "SEEN-BY:";  // some writers leave out the blank
constexpr std::string_view kPath = "PATH: ";
constexpr std::string_view kArea = "AREA:";

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

MessageBody ParseMessageBody(std::string_view text) {
  MessageBody body;
  bool first = true;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\r', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line;
    line.reserve(end - pos);
    for (char c : text.substr(pos, end - pos))
      if (c != '\n') line += c;
    pos = end + 1;
    // An AREA line names a tag; "AREA:" alone is just text.
    if (first && StartsWith(line, kArea) && !TrimBlanks(std::string_view(line).substr(kArea.size())).empty()) {
      body.area = std::string(TrimBlanks(std::string_view(line).substr(kArea.size())));
      first = false;
      continue;
    }
    first = false;
    if (!line.empty() && line[0] == '\x01') {
      std::string_view k = std::string_view(line).substr(1);
      if (StartsWith(k, kPath))
        body.path.emplace_back(TrimBlanks(k.substr(kPath.size())));
      else
        body.kludges.emplace_back(k);
    } else if (StartsWith(line, kSeenByMark)) {
      body.seen_by.emplace_back(TrimBlanks(std::string_view(line).substr(kSeenByMark.size())));
    } else {
      body.lines.push_back(std::move(line));
    }
  }
  // Blank lines after the origin are padding, not text.
  while (!body.lines.empty() && TrimBlanks(body.lines.back()).empty()) body.lines.pop_back();
  return body;
}

std::string FormatMessageBody(const MessageBody& body) {
  std::string out;
  if (!body.area.empty()) out += std::string(kArea) + body.area + "\r";
  for (const std::string& k : body.kludges) out += "\x01" + k + "\r";
  for (const std::string& l : body.lines) out += l + "\r";
  for (const std::string& s : body.seen_by) out += std::string(kSeenBy) + s + "\r";
  for (const std::string& p : body.path) out += "\x01" + std::string(kPath) + p + "\r";
  return out;
}

bool KludgeLineValue(std::string_view v, std::string_view name, std::string_view& value) {
  if (v.size() <= name.size() || v.substr(0, name.size()) != name || (v[name.size()] != ':' && v[name.size()] != ' '))
    return false;
  v.remove_prefix(name.size());
  if (v.front() == ':') v.remove_prefix(1);
  value = TrimBlanks(v);
  return true;
}

bool KludgeLineValue(std::string_view v, std::string_view name, std::string& value) {
  std::string_view found;
  if (!KludgeLineValue(v, name, found)) return false;
  value = std::string(found);
  return true;
}

std::string KludgeValue(const std::vector<std::string>& kludges, std::string_view name) {
  std::string value;
  for (const std::string& k : kludges)
    if (KludgeLineValue(k, name, value)) return value;
  return "";
}

bool IsHiddenLine(std::string_view line) {
  return (!line.empty() && line[0] == '\x01') || StartsWith(line, kSeenByMark);
}

std::vector<bool> HiddenStoredLines(const std::string* lines, size_t count) {
  bool network = false;
  for (size_t k = 0; k < count && !network; ++k) network = !lines[k].empty() && lines[k][0] == '\x01';
  std::vector<bool> hidden(count, false);
  if (network)
    for (size_t k = 0; k < count; ++k) hidden[k] = IsHiddenLine(lines[k]);
  return hidden;
}

bool OriginAddress(const std::vector<std::string>& lines, FtnAddress& out) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (!StartsWith(*it, " * Origin:")) continue;
    size_t close = it->rfind(')');
    size_t open = it->rfind('(', close);
    if (close == std::string::npos || open == std::string::npos) return false;
    return ParseFtnAddress(std::string_view(*it).substr(open + 1, close - open - 1), out);
  }
  return false;
}

void ParseNetNodes(std::string_view text, std::vector<NetNode>& out) {
  int net = -1;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(pos, end - pos);
    pos = end;
    if (word.empty()) continue;
    size_t colon = word.find(':');  // a zone some writers add: ignored
    if (colon != std::string_view::npos) word.remove_prefix(colon + 1);
    size_t dot = word.find('.');
    if (dot != std::string_view::npos) word = word.substr(0, dot);
    size_t slash = word.find('/');
    auto number = [](std::string_view digits, int& v) {
      if (digits.empty() || digits.size() > 5) return false;
      v = 0;
      for (char c : digits) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
      }
      return v <= 65535;
    };
    int node = 0;
    if (slash != std::string_view::npos) {
      int n = 0;
      if (!number(word.substr(0, slash), n) || !number(word.substr(slash + 1), node)) continue;
      net = n;
    } else if (net < 0 || !number(word, node)) {
      continue;
    }
    out.push_back({net, node});
  }
}

namespace {

void AppendNumber(std::string& out, int value) {
  char digits[12];
  size_t n = 0;
  unsigned v = value < 0 ? 0u - unsigned(value) : unsigned(value);
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (value < 0) out += '-';
  while (n > 0) out += digits[--n];
}

}  // namespace

void FormatNetNodes(const std::vector<NetNode>& nodes, size_t width,
                    const std::function<void(std::string_view)>& put) {
  std::string line, word;
  int net = -1;
  for (const NetNode& n : nodes) {
    word.clear();
    if (n.first != net) {
      AppendNumber(word, n.first);
      word += '/';
    }
    AppendNumber(word, n.second);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      put(line);
      line.clear();
      // A new line names its net again.
      word.clear();
      AppendNumber(word, n.first);
      word += '/';
      AppendNumber(word, n.second);
    }
    if (!line.empty()) line += ' ';
    line += word;
    net = n.first;
  }
  if (!line.empty()) put(line);
}

std::vector<std::string> FormatNetNodes(const std::vector<NetNode>& nodes, size_t width) {
  std::vector<std::string> lines;
  FormatNetNodes(nodes, width, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

}  // namespace zun
