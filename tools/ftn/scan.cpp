// zunftn scan: the messages a linked base got since the last scan into one bundle per
// uplink. A caller's message gets its MSGID, tear and origin lines, SEEN-BY and PATH;
// a message from one uplink goes on to the others that have not seen it, never back.
// The bundles are written first, then a journal naming them and the new marks, then
// they are renamed in and listed, then the marks are kept: a scan cut off anywhere
// sends every message once (the next scan finishes from the journal).
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>

#include "messages/messages.h"
#include "pc/dosfs.h"
#include "shared/text.h"
#include "tools/ftn/outbound.h"
#include "tools/ftn/tosser.h"

namespace zun {
namespace fs = std::filesystem;
namespace {

constexpr const char* kTearLine = "--- ZUN";
constexpr const char* kProductId = "PID: ZUN";
constexpr uint16_t kProductCode = 0xFE;  // "no product code assigned"

using Marks = std::map<int32_t, int32_t>;

Marks ReadMarks() {
  Marks marks;
  std::vector<std::string> lines;
  if (!ReadTextLines(kScanMarksFile, lines)) return marks;
  for (const std::string& l : lines) {
    std::istringstream in(l);
    long base = 0, number = 0;
    if (in >> base >> number) marks[int32_t(base)] = int32_t(number);
  }
  return marks;
}

std::string MarksText(const Marks& marks) {
  std::string text;
  for (const auto& [base, number] : marks) text += std::to_string(base) + " " + std::to_string(number) + "\r\n";
  return text;
}

std::string TzUtc() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  long offset = tm.tm_gmtoff / 60;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%02ld%02ld", offset < 0 ? "-" : "", std::labs(offset) / 60,
                std::labs(offset) % 60);
  return buf;
}

struct Journal {
  std::vector<PendingBundle> bundles;
  Marks marks;
};

std::string JournalText(const Journal& j) {
  std::string text;
  for (const PendingBundle& b : j.bundles)
    text += "bundle\t" + b.temp_path + "\t" + b.final_path + "\t" + b.flow_path + "\r\n";
  for (const auto& [base, number] : j.marks)
    text += "mark\t" + std::to_string(base) + "\t" + std::to_string(number) + "\r\n";
  return text;
}

bool ReadJournal(Journal& j) {
  std::vector<std::string> lines;
  if (!DosFileExists(kScanJournalFile) || !ReadTextLines(kScanJournalFile, lines)) return false;
  for (const std::string& l : lines) {
    std::vector<std::string> f;
    std::stringstream in(l);
    std::string field;
    while (std::getline(in, field, '\t')) f.push_back(field);
    if (f.size() == 4 && f[0] == "bundle") j.bundles.push_back({f[1], f[2], f[3]});
    if (f.size() == 3 && f[0] == "mark") j.marks[int32_t(ParseDecimal(f[1]))] = int32_t(ParseDecimal(f[2]));
  }
  return true;
}

// Finishes what the journal says: bundles in, marks kept, journal gone.
bool Finish(const Journal& j) {
  std::string error;
  for (const PendingBundle& b : j.bundles)
    if (!CompleteBundle(b, error)) {
      FtnLog("scan: " + error + "; the next scan finishes it");
      return false;
    }
  Marks marks = ReadMarks();
  for (const auto& [base, number] : j.marks) marks[base] = number;
  if (!ReplaceFile(kScanMarksFile, MarksText(marks))) {
    FtnLog("scan: cannot write " + std::string(kScanMarksFile) + "; the next scan finishes it");
    return false;
  }
  DosDelete(kScanJournalFile);
  return true;
}

struct Outgoing {
  std::vector<PackedMessage> messages;
};

struct Scanner {
  const FtnConfig& config;
  ScanFigures& figures;
  std::map<size_t, Outgoing> out;  // by uplink index

  std::string OriginLine(const FtnAddress& aka) const {
    std::string text = config.origin.empty() ? config.board_name : config.origin;
    if (text.empty()) text = "A ZUN board";
    return " * Origin: " + text + " (" + FormatFtnAddress(aka) + ")";
  }

  PackedMessage Packed(const MessageHeader& h, const FtnAddress& from, const FtnAddress& to,
                       const std::string& to_name, const MessageBody& body, uint16_t attribute) {
    PackedMessage m;
    m.orig_net = uint16_t(from.net);
    m.orig_node = uint16_t(from.node);
    m.dest_net = uint16_t(to.net);
    m.dest_node = uint16_t(to.node);
    m.attribute = attribute;
    m.date_time = FormatFtnDate(h.Date, h.Time);
    m.to = to_name;
    m.from = ProperName(h.From);
    m.subject = h.Subject;
    m.text = FormatMessageBody(body);
    return m;
  }

  std::vector<std::string> MessageText() const {
    std::vector<std::string> lines;
    for (int k = 1; k <= CurrentLineCount; ++k) lines.push_back(MessageLines[size_t(k)]);
    return lines;
  }

  static bool FromNetwork(const std::vector<std::string>& lines) {
    return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty() && l[0] == '\x01'; });
  }

  // A stored network message with the parts after it joined on; false when one of its
  // parts is missing (it is then sent as far as it goes).
  MessageBody Joined(int32_t m, const MessageBody& first) {
    MessageBody body = first;
    std::string part = KludgeValue(first.kludges, kPartKludge);
    long total = ParseDecimal(part.substr(part.find('/') + 1));
    std::string msgid = KludgeValue(first.kludges, "MSGID");
    long next = 2;
    for (int32_t k = m + 1; k <= HighestMessage() && next <= total && k <= m + 50; ++k) {
      if (!ReadMessage(k)) continue;
      MessageBody b = StoredBody(MessageText());
      std::string p = KludgeValue(b.kludges, kPartKludge);
      if (KludgeValue(b.kludges, "MSGID") != msgid || ParseDecimal(p.substr(0, p.find('/'))) != next) continue;
      body.lines.insert(body.lines.end(), b.lines.begin(), b.lines.end());
      body.seen_by = b.seen_by;
      body.path = b.path;
      ++next;
    }
    ReadMessage(m);
    return body;
  }

  static void Drop(std::vector<std::string>& kludges, const std::string& name) {
    kludges.erase(std::remove_if(kludges.begin(), kludges.end(),
                                 [&](const std::string& k) { return k.rfind(name + ":", 0) == 0; }),
                  kludges.end());
  }

  void ScanArea(const FtnArea& area, int32_t from, int32_t to) {
    for (int32_t m = from; m <= to; ++m) {
      if (!ReadMessage(m)) continue;
      MessageHeader h = CurrentHeader;
      if (h.Status == kStatusKilled || IsPrivateStatus(h.Status)) continue;
      std::vector<std::string> lines = MessageText();
      std::vector<size_t> targets = area.uplinks;
      MessageBody body;
      if (FromNetwork(lines)) {
        body = StoredBody(lines);
        std::string part = KludgeValue(body.kludges, kPartKludge);
        if (!part.empty() && ParseDecimal(part.substr(0, part.find('/'))) != 1) continue;  // sent with part 1
        if (!part.empty()) body = Joined(m, body);
        FtnAddress link;
        ParseFtnAddress(KludgeValue(body.kludges, kLinkKludge), link);
        Drop(body.kludges, kLinkKludge);
        Drop(body.kludges, kPartKludge);
        std::vector<NetNode> seen;
        for (const std::string& s : body.seen_by) ParseNetNodes(s, seen);
        targets.erase(std::remove_if(targets.begin(), targets.end(), [&](size_t u) {
          const FtnAddress& a = config.uplinks[u].address;
          bool seen_it = a.point == 0 && std::find(seen.begin(), seen.end(), NetNode{a.net, a.node}) != seen.end();
          return a == link || seen_it;
        }), targets.end());
      } else {
        FtnAddress aka = config.addresses.front();
        body.kludges.push_back("MSGID: " + LocalMsgid(aka, area.tag, h));
        if (h.ReplyTo > 0 && ReadMessage(h.ReplyTo)) {
          std::vector<std::string> answered = MessageText();
          std::string reply = FromNetwork(answered) ? KludgeValue(StoredBody(answered).kludges, "MSGID")
                                                    : LocalMsgid(aka, area.tag, CurrentHeader);
          if (!reply.empty()) body.kludges.push_back("REPLY: " + reply);
          ReadMessage(m);
        }
        body.kludges.push_back(kProductId);
        body.kludges.push_back("TZUTC: " + TzUtc());
        body.kludges.push_back("CHRS: CP437 2");
        for (const std::string& l : lines)
          if (!IsHiddenLine(l)) body.lines.push_back(l);
        body.lines.push_back(kTearLine);
        body.lines.push_back(OriginLine(aka));
      }
      if (targets.empty()) continue;
      body.area = area.tag;
      // SEEN-BY: everyone it has reached and is going to; PATH: this board added.
      std::vector<NetNode> seen;
      for (const std::string& s : body.seen_by) ParseNetNodes(s, seen);
      std::vector<NetNode> path;
      for (const std::string& p : body.path) ParseNetNodes(p, path);
      for (size_t u : targets) {
        const FtnAddress& a = config.uplinks[u].address;
        if (a.point == 0) seen.push_back({a.net, a.node});
      }
      for (size_t u : targets) {
        FtnAddress aka = AkaFor(config, config.uplinks[u].address);
        if (aka.point == 0) seen.push_back({aka.net, aka.node});
      }
      FtnAddress aka = AkaFor(config, config.uplinks[targets.front()].address);
      if (aka.point == 0 && (path.empty() || path.back() != NetNode{aka.net, aka.node}))
        path.push_back({aka.net, aka.node});
      std::sort(seen.begin(), seen.end());
      seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
      body.seen_by = FormatNetNodes(seen, 70);
      body.path = FormatNetNodes(path, 70);
      for (size_t u : targets) {
        const FtnUplink& up = config.uplinks[u];
        out[u].messages.push_back(Packed(h, AkaFor(config, up.address), up.address,
                                         h.To == "ALL" ? "All" : ProperName(h.To), body, 0));
        ++figures.messages;
      }
    }
  }

  // The uplink netmail to an address goes through: that system itself, else one of
  // its zone, else the first.
  int RouteFor(const FtnAddress& to) const {
    int exact = FindUplink(config, to);
    if (exact >= 0) return exact;
    for (size_t k = 0; k < config.uplinks.size(); ++k)
      if (config.uplinks[k].address.zone == to.zone) return int(k);
    return config.uplinks.empty() ? -1 : 0;
  }

  void ScanNetmail(int32_t from, int32_t to) {
    for (int32_t m = from; m <= to; ++m) {
      if (!ReadMessage(m)) continue;
      MessageHeader h = CurrentHeader;
      std::vector<std::string> lines = MessageText();
      if (h.Status == kStatusKilled || !IsPrivateStatus(h.Status) || FromNetwork(lines)) continue;
      size_t at = h.To.rfind('@');
      if (at == std::string::npos) continue;  // a private message for a caller of this board
      FtnAddress dest;
      std::string name = TrimRight(h.To.substr(0, at));
      if (!ParseFtnAddress(h.To.substr(at + 1), dest) || name.empty()) {
        FtnLog("netmail " + BaseText(config.netmail_base) + "/" + std::to_string(m) + " to \"" + h.To +
               "\": not Name@zone:net/node, not sent");
        continue;
      }
      int route = RouteFor(dest);
      if (route < 0) {
        FtnLog("netmail to " + FormatFtnAddress(dest) + ": no uplink to route it through, not sent");
        continue;
      }
      FtnAddress aka = AkaFor(config, dest);
      MessageBody body;
      body.kludges.push_back("INTL " + FormatFtnAddress({dest.zone, dest.net, dest.node, 0}) + " " +
                             FormatFtnAddress({aka.zone, aka.net, aka.node, 0}));
      if (aka.point) body.kludges.push_back("FMPT " + std::to_string(aka.point));
      if (dest.point) body.kludges.push_back("TOPT " + std::to_string(dest.point));
      body.kludges.push_back("MSGID: " + LocalMsgid(aka, "", h));
      body.kludges.push_back(kProductId);
      body.kludges.push_back("TZUTC: " + TzUtc());
      body.kludges.push_back("CHRS: CP437 2");
      for (const std::string& l : lines)
        if (!IsHiddenLine(l)) body.lines.push_back(l);
      body.lines.push_back(kTearLine);
      out[size_t(route)].messages.push_back(
          Packed(h, aka, dest, ProperName(name), body, kAttributePrivate | kAttributeLocal));
      ++figures.netmail;
    }
  }

  std::string PacketFor(size_t u) {
    const FtnUplink& up = config.uplinks[u];
    Packet p;
    p.header.orig = AkaFor(config, up.address);
    p.header.dest = up.address;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    p.header.year = tm.tm_year + 1900;
    p.header.month = tm.tm_mon + 1;
    p.header.day = tm.tm_mday;
    p.header.hour = tm.tm_hour;
    p.header.minute = tm.tm_min;
    p.header.second = tm.tm_sec;
    p.header.password = up.packet_password;
    p.header.product_code = kProductCode;
    p.messages = std::move(out[u].messages);
    return WritePacket(p);
  }
};

// The range of a base still to scan, its base open and descriptor read; false when
// the base is not there.
bool OpenForScan(int32_t base, const Marks& marks, int32_t& from, int32_t& to) {
  std::string text = BaseText(base);
  if (!DosFileExists(BaseFileName(text, ".MES")) || !DosFileExists(BaseFileName(text, ".USR"))) {
    FtnLog("message base " + text + " does not exist (make it with menu code 20)");
    return false;
  }
  OpenBase(base);  // finishes a pending pack and reads the pack offset
  auto mark = marks.find(base);
  from = std::max(mark == marks.end() ? 0 : mark->second, PackOffset) + 1;
  to = HighestMessage();
  return true;
}

}  // namespace

bool Scan(const FtnConfig& config, ScanFigures& figures) {
  // What a scan killed while it replaced its files left beside them.
  RemoveReplaceLeftovers(kScanMarksFile);
  RemoveReplaceLeftovers(kScanJournalFile);
  Journal pending;
  if (ReadJournal(pending) && !Finish(pending)) return false;
  RemoveStrayBundles(config);
  Marks marks = ReadMarks();
  Journal journal;
  Scanner scanner{config, figures, {}};
  bool ok = true;
  for (const FtnArea& area : config.areas) {
    if (area.uplinks.empty()) continue;
    int32_t from = 0, to = 0;
    if (!OpenForScan(area.base, marks, from, to)) {
      ok = false;
      continue;
    }
    scanner.ScanArea(area, from, to);
    CloseBase();
    journal.marks[area.base] = to;
  }
  if (config.netmail_base >= 0) {
    int32_t from = 0, to = 0;
    if (OpenForScan(config.netmail_base, marks, from, to)) {
      scanner.ScanNetmail(from, to);
      CloseBase();
      journal.marks[config.netmail_base] = to;
    } else {
      ok = false;
    }
  }
  for (auto& [u, outgoing] : scanner.out) {
    if (outgoing.messages.empty()) continue;
    PendingBundle bundle;
    std::string error;
    std::string packet = scanner.PacketFor(u);
    if (!WriteBundleFile(config, config.uplinks[u].address, packet, bundle, error)) {
      // Nothing is marked: the same messages go in the next scan.
      FtnLog("scan: " + error + "; nothing is marked sent");
      for (const PendingBundle& b : journal.bundles) fs::remove(b.temp_path);
      return false;
    }
    journal.bundles.push_back(bundle);
    ++figures.bundles;
  }
  if (journal.marks.empty()) return ok;
  if (!ReplaceFile(kScanJournalFile, JournalText(journal))) {
    FtnLog("scan: cannot write " + std::string(kScanJournalFile) + " (disk full?); nothing is marked sent");
    for (const PendingBundle& b : journal.bundles) fs::remove(b.temp_path);
    return false;
  }
  return Finish(journal) && ok;
}

}  // namespace zun
