// zunftn toss: every packet of the inbound, loose or in a ZIP bundle, into the bases.
// A packet's messages are stored area by area through AppendMessage; the file leaves
// the inbound only when every message of it is stored, and the dupe check makes a
// toss that was cut short (kill -9, a full disk) come out the same when run again.
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <unordered_map>
#include <sstream>

#include "pc/dosfs.h"
#include "shared/text.h"
#include "tools/ftn/tosser.h"

namespace zun {
namespace fs = std::filesystem;
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsPacketName(const std::string& name) {
  std::string n = Lower(name);
  return n.size() > 4 && n.substr(n.size() - 4) == ".pkt";
}

// Bundles as mailers name them: .su0 ... .sa9 and the letters after the digits.
bool IsBundleName(const std::string& name) {
  std::string n = Lower(name);
  size_t dot = n.rfind('.');
  if (dot == std::string::npos || n.size() - dot != 4) return false;
  std::string day = n.substr(dot + 1, 2);
  static const char* const kDays[] = {"su", "mo", "tu", "we", "th", "fr", "sa"};
  bool is_day = std::any_of(std::begin(kDays), std::end(kDays), [&](const char* d) { return day == d; });
  return is_day && std::isalnum(static_cast<unsigned char>(n.back()));
}

// The CHRS kludge's value in a packed text, without taking the text apart.
std::string ChrsOf(const std::string& text) {
  std::string value;
  for (size_t at = text.find("\x01" "CHRS"); at != std::string::npos; at = text.find("\x01" "CHRS", at + 1)) {
    size_t end = text.find('\r', at);
    if (KludgeLineValue(std::string_view(text).substr(at + 1, (end == std::string::npos ? text.size() : end) - at - 1),
                        "CHRS", value))
      return value;
  }
  return "";
}

bool ReadWhole(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  bytes = s.str();
  return !in.bad();
}

// A message bound for a base, with everything the base keeps of it.
struct Incoming {
  int32_t base = 0;
  std::string tag;          // the area's, "" for netmail and bad mail
  MessageHeader header;
  MessageBody body;
  std::string reply_msgid;  // REPLY: for threading
};

struct Tosser {
  const FtnConfig& config;
  TossFigures& figures;
  std::map<int32_t, AreaIndex> indexes;  // loaded at a base's first message
  std::unordered_map<std::string, int> areas_by_tag;  // tags as they came, looked up once

  int AreaOf(const std::string& tag) {
    auto it = areas_by_tag.find(tag);
    if (it == areas_by_tag.end()) it = areas_by_tag.emplace(tag, FindArea(config, tag)).first;
    return it->second;
  }

  std::string AreaTag(int32_t base) const {
    for (const FtnArea& a : config.areas)
      if (a.base == base) return a.tag;
    return "";
  }

  // Opens the base for appending and loads its index once. False when the base is not
  // there (a configuration naming a base nobody made).
  bool OpenForToss(int32_t base) {
    std::string text = BaseText(base);
    if (!DosFileExists(BaseFileName(text, ".MES")) || !DosFileExists(BaseFileName(text, ".USR"))) {
      FtnLog("message base " + text + " does not exist (make it with menu code 20)");
      return false;
    }
    ReadBaseDescriptor(base);
    OpenBase(base);
    if (!indexes.count(base)) LoadAreaIndex(AreaTag(base), config.addresses.front(), indexes[base]);
    return BaseIsOpen();
  }

  MessageHeader HeaderOf(const PackedMessage& m, bool private_mail) {
    MessageHeader h;
    std::string to = UpperStr(m.to);
    h.To = Cut(to.empty() || to == "ALL" ? "ALL" : to, kHeaderNameWidth);
    h.From = Cut(UpperStr(m.from), kHeaderNameWidth);  // names as the user file writes them
    h.Subject = Cut(m.subject, kHeaderNameWidth);
    if (!ParseFtnDate(m.date_time, h.Date, h.Time)) {
      h.Date = "01-01-80";
      h.Time = "00:00:00";
    }
    h.Status = private_mail ? kStatusPrivate : kStatusPublic;
    return h;
  }

  // The message's destination for netmail: INTL's, else the packet's zone with the
  // packed net/node, and TOPT's point.
  FtnAddress NetmailDestination(const PackedMessage& m, const MessageBody& body, const PacketHeader& p) {
    FtnAddress to{p.dest.zone, m.dest_net, m.dest_node, 0};
    std::string intl = KludgeValue(body.kludges, "INTL");
    FtnAddress a;
    if (!intl.empty() && ParseFtnAddress(intl.substr(0, intl.find(' ')), a)) to = a;
    std::string topt = KludgeValue(body.kludges, "TOPT");
    if (!topt.empty()) to.point = int(ParseDecimal(topt));
    return to;
  }

  void BadMail(Incoming& in, const std::string& reason) {
    in.base = config.bad_base;
    in.tag.clear();
    in.body.kludges.insert(in.body.kludges.begin(), "ZUNBAD: " + reason);
    if (!in.body.area.empty()) in.body.kludges.insert(in.body.kludges.begin(), "AREA: " + in.body.area);
    in.header.Status = kStatusPublic;
    ++figures.bad;
    FtnLog("bad mail: " + reason + " (from " + in.header.From + ", \"" + in.header.Subject + "\")");
  }

  // Where each message goes, appended to out; the order within a base is the packet's.
  void Sort(const Packet& packet, int link, std::vector<Incoming>& out) {
    const FtnUplink& uplink = config.uplinks[size_t(link)];
    const std::string link_kludge = std::string(kLinkKludge) + ": " + FormatFtnAddress(uplink.address);
    for (const PackedMessage& m : packet.messages) {
      Incoming in;
      std::string chrs = ChrsOf(m.text);
      bool translated = CharsetIsTranslated(chrs);
      in.body = ParseMessageBody(translated ? TextToCp437(m.text, chrs) : m.text);
      // The text is CP437 now, and its kludge says so for whoever it goes on to.
      for (std::string& k : in.body.kludges)
        if (translated && k.rfind("CHRS", 0) == 0) k = "CHRS: CP437 2";
      in.body.kludges.push_back(link_kludge);
      in.reply_msgid = KludgeValue(in.body.kludges, "REPLY");
      if (!in.body.area.empty()) {
        in.header = HeaderOf(m, false);
        int area = AreaOf(in.body.area);
        const FtnArea* a = area >= 0 ? &config.areas[size_t(area)] : nullptr;
        if (!a) {
          BadMail(in, "unknown area " + in.body.area);
        } else if (std::find(a->uplinks.begin(), a->uplinks.end(), size_t(link)) == a->uplinks.end()) {
          BadMail(in, "area " + a->tag + " is not linked to " + uplink.name);
        } else {
          in.base = a->base;
          in.tag = a->tag;
        }
      } else {
        in.header = HeaderOf(m, true);
        FtnAddress to = NetmailDestination(m, in.body, packet.header);
        if (IsOwnAddress(config, to) && config.netmail_base >= 0) {
          in.base = config.netmail_base;
          ++figures.netmail;
        } else if (IsOwnAddress(config, to)) {
          BadMail(in, "netmail to this board, which has no netmail_base");
        } else {
          // This board routes for nobody: it is kept, not sent on.
          BadMail(in, "netmail for " + FormatFtnAddress(to) + ", which this board does not route");
        }
      }
      out.push_back(std::move(in));
    }
  }

  // Messages waiting to be appended to a base, with where each one's number goes in
  // the base's index: their keys are there already (a dupe within the queue is caught
  // too), and those that could not be stored are taken out again.
  struct Queue {
    std::vector<NewMessage> messages;
    std::vector<int32_t*> numbers;
  };

  // Appends the queued messages in one go; when the disk cannot take them all, one by
  // one, so what fits is kept. False when one could not be stored.
  bool Flush(int32_t base, Queue& queue) {
    std::vector<NewMessage>& messages = queue.messages;
    if (messages.empty()) return true;
    bool ok = AppendMessages(messages);
    size_t stored = ok ? messages.size() : 0;
    if (!ok) {
      for (; stored < messages.size(); ++stored) {
        std::vector<NewMessage> one(1, messages[stored]);
        if (!AppendMessages(one)) break;
        messages[stored] = one[0];
      }
      AreaIndex& index = indexes[base];
      for (size_t i = stored; i < messages.size(); ++i)
        index.number_of_key.erase(DupeKey(messages[i].lines, messages[i].header));
    }
    for (size_t i = 0; i < stored; ++i) *queue.numbers[i] = messages[i].header.Number;
    figures.messages += long(stored);
    bool all = stored == messages.size();
    messages.clear();
    queue.numbers.clear();
    if (!all) FtnLog("message base " + BaseText(base) + " could not take a message (disk full?): the packet is kept");
    return all;
  }

  // Stores the messages of one packet, base by base. False when a message could not
  // be stored.
  bool Store(std::vector<Incoming>& incoming) {
    // Each base (in the order of its first message) with its messages, in their order.
    std::vector<std::pair<int32_t, std::vector<Incoming*>>> bases;
    for (Incoming& in : incoming) {
      auto it = std::find_if(bases.begin(), bases.end(), [&](const auto& b) { return b.first == in.base; });
      if (it == bases.end()) it = bases.insert(bases.end(), {in.base, {}});
      it->second.push_back(&in);
    }
    for (auto& [base, messages] : bases) {
      if (!OpenForToss(base)) return false;
      AreaIndex& index = indexes[base];
      Queue queue;
      queue.messages.reserve(messages.size());
      queue.numbers.reserve(messages.size());
      for (Incoming* next : messages) {
        Incoming& in = *next;
        int32_t* reply = in.reply_msgid.empty() ? nullptr : NumberOfMsgid(index, in.reply_msgid);
        // A reply to a message still in the queue needs that message's number.
        if (reply && *reply == 0 && !Flush(base, queue)) return CloseAfterFailure();
        for (std::vector<std::string>& lines : StoredParts(std::move(in.body))) {
          auto [key, added] = index.number_of_key.emplace(DupeKey(lines, in.header), 0);
          if (!added) {
            ++figures.dupes;
            continue;
          }
          NewMessage& m = queue.messages.emplace_back();
          m.header = in.header;
          m.header.ReplyTo = reply ? *reply : 0;
          m.lines = std::move(lines);
          queue.numbers.push_back(&key->second);
        }
      }
      if (!Flush(base, queue)) return CloseAfterFailure();
      CloseBase();
    }
    return true;
  }

  bool CloseAfterFailure() {
    CloseBase();
    return false;
  }

  // What a file gave: its messages taken whole (kWhole), some of them with the rest
  // unreadable (kDamaged: stored, then the file is kept in bad/), or none (kRefused).
  enum class Result { kWhole, kDamaged, kRefused };

  // A packet's messages, sorted to their bases, appended to pending.
  Result TakePacket(const std::string& bytes, const std::string& name, std::vector<Incoming>& pending) {
    Packet packet;
    std::string error;
    if (!ReadPacket(bytes, packet, error)) {
      FtnLog(name + ": " + error);
      return Result::kRefused;
    }
    if (!error.empty()) FtnLog(name + ": " + error + " (the messages before it are tossed)");
    int link = FindUplink(config, packet.header.orig);
    if (link < 0) {
      FtnLog(name + ": from " + FormatFtnAddress(packet.header.orig) + ", which is not an uplink");
      return Result::kRefused;
    }
    if (!IsOwnAddress(config, packet.header.dest)) {
      FtnLog(name + ": for " + FormatFtnAddress(packet.header.dest) + ", which is not this board");
      return Result::kRefused;
    }
    const std::string& want = config.uplinks[size_t(link)].packet_password;
    if (!want.empty() && UpperStr(want) != UpperStr(packet.header.password)) {
      FtnLog(name + ": wrong packet password from " + FormatFtnAddress(packet.header.orig));
      return Result::kRefused;
    }
    Sort(packet, link, pending);
    ++figures.packets;
    return error.empty() ? Result::kWhole : Result::kDamaged;
  }

  Result TakeBundle(const fs::path& path, std::vector<Incoming>& pending) {
    int zip_error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &zip_error);
    if (!zip) {
      FtnLog(path.filename().string() + ": not a ZIP bundle");
      return Result::kRefused;
    }
    Result result = Result::kWhole;
    bool took = false;
    zip_int64_t entries = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
      const char* entry = zip_get_name(zip, zip_uint64_t(i), 0);
      std::string name = path.filename().string() + ":" + (entry ? entry : "?");
      if (!entry || !IsPacketName(entry)) {
        FtnLog(name + ": not a packet, left in the bundle");
        continue;
      }
      zip_stat_t st;
      zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
      if (!file || zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0) {
        if (file) zip_fclose(file);
        FtnLog(name + ": cannot be unpacked");
        result = Result::kDamaged;
        continue;
      }
      std::string bytes(size_t(st.size), '\0');
      zip_int64_t got = zip_fread(file, bytes.data(), st.size);
      zip_fclose(file);
      if (got != zip_int64_t(st.size)) {
        FtnLog(name + ": cannot be unpacked");
        result = Result::kDamaged;
        continue;
      }
      Result r = TakePacket(bytes, name, pending);
      took = took || r != Result::kRefused;
      if (r != Result::kWhole) result = Result::kDamaged;
    }
    zip_discard(zip);
    return took ? result : Result::kRefused;
  }

  // A file that cannot be tossed goes to the inbound's bad/ folder, kept for the sysop.
  void Refuse(const fs::path& path) {
    std::error_code ec;
    fs::path bad = path.parent_path() / "bad";
    fs::create_directories(bad, ec);
    fs::rename(path, bad / path.filename(), ec);
    ++figures.refused_files;
    FtnLog(path.filename().string() + ": moved to the inbound's bad folder");
  }
};

}  // namespace

bool Toss(const FtnConfig& config, TossFigures& figures) {
  Tosser tosser{config, figures, {}, {}};
  std::error_code ec;
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator(config.inbound, ec))
    if (e.is_regular_file() && (IsPacketName(e.path().filename().string()) || IsBundleName(e.path().filename().string())))
      files.push_back(e.path());
  // Oldest first, so a message and its reply arrive in their order.
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    std::error_code e1, e2;
    auto ta = fs::last_write_time(a, e1), tb = fs::last_write_time(b, e2);
    return ta != tb ? ta < tb : a < b;
  });
  // Messages are stored some twenty thousand at a time across packets (each base is opened once a group); the files they came
  // in leave the inbound (or go to bad/ when damaged) once all of them are stored.
  constexpr size_t kGroup = 20000;
  std::vector<Incoming> pending;
  pending.reserve(kGroup * 2);
  std::vector<std::pair<fs::path, Tosser::Result>> taken;
  auto store = [&]() {
    if (!tosser.Store(pending)) return false;
    for (const auto& [path, result] : taken) {
      if (result == Tosser::Result::kDamaged) {
        tosser.Refuse(path);
      } else {
        fs::remove(path, ec);
      }
    }
    pending.clear();
    taken.clear();
    return true;
  };
  for (const fs::path& path : files) {
    Tosser::Result result;
    if (IsPacketName(path.filename().string())) {
      std::string bytes;
      if (!ReadWhole(path, bytes)) {
        FtnLog(path.filename().string() + ": cannot be read");
        return false;
      }
      result = tosser.TakePacket(bytes, path.filename().string(), pending);
    } else {
      result = tosser.TakeBundle(path, pending);
    }
    if (result == Tosser::Result::kRefused) {
      tosser.Refuse(path);
      continue;
    }
    taken.push_back({path, result});
    if (pending.size() >= kGroup && !store()) return false;
  }
  if (!store()) return false;
  return true;
}

}  // namespace zun
