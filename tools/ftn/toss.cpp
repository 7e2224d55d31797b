// zunftn toss: every packet of the inbound, loose or in a ZIP bundle, into the bases.
// Each message goes from its packet straight into its base's batch (its lines packed as
// the base stores them), and the batches are appended some twenty thousand messages at
// a time; a file leaves the inbound only when every message of it is stored, and the
// dupe check makes a toss that was cut short (kill -9, a full disk) come out the same
// when run again.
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

// A base the toss has touched: its index, and the messages waiting to be appended with
// their entries in the index (their keys are there already, so a dupe within the batch
// is caught too; the entries of those that could not be stored are taken out again).
struct TossBase {
  AreaIndex index;
  MessageBatch batch;
  std::vector<uint32_t> entries;
  AppendingBase files;  // held open from its first append, while not too many are
};

// Bases whose files a toss holds open at once; past that they are closed and opened
// again as they are needed, so a board with hundreds of areas stays far from the
// process's limit of open files.
constexpr size_t kMostHeldBases = 100;

// Keys an area's index makes room for beyond what it holds.
constexpr size_t kIndexRoom = 4096;

struct Tosser {
  const FtnConfig& config;
  TossFigures& figures;
  std::unordered_map<int32_t, TossBase> bases;  // index loaded at a base's first message
  std::vector<int32_t> waiting_bases;     // with a batch, in the order of their first message
  size_t waiting = 0;                     // messages taken since the last group was stored
  size_t held = 0;                        // bases whose files are open
  bool failed = false;                    // a message could not be stored: the toss stops
  StoredLines lines_at_hand;              // the lines of the message being taken
  std::string key_at_hand;                // and its dupe key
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

  // The base with its index, loaded at its first message; nullptr when the base is not
  // there (a configuration naming a base nobody made) or cannot be read.
  TossBase* Base(int32_t base) {
    auto it = bases.find(base);
    if (it != bases.end()) return &it->second;
    std::string text = BaseText(base);
    if (!DosFileExists(BaseFileName(text, ".MES")) || !DosFileExists(BaseFileName(text, ".USR"))) {
      FtnLog("message base " + text + " does not exist (make it with menu code 20)");
      return nullptr;
    }
    // A base half way through a pack that cannot be finished is not read.
    BaseDescriptor descriptor;
    TossBase& added = bases[base];
    if (!FinishPendingPack(text) || !ReadDescriptorFile(text, descriptor) ||
        !LoadAreaIndex(base, descriptor.PackOffset, AreaTag(base), config.addresses.front(), added.index)) {
      bases.erase(base);
      FtnLog("message base " + text + " cannot be read");
      return nullptr;
    }
    // Room for a toss's worth of new keys, so the index is not rebuilt as it grows.
    ReserveKeys(added.index, kIndexRoom);
    return &added;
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

  // Each message to its base's batch, in the packet's order. False when one could not be
  // stored.
  bool Sort(const Packet& packet, int link) {
    const FtnUplink& uplink = config.uplinks[size_t(link)];
    const std::string link_kludge = std::string(kLinkKludge) + ": " + FormatFtnAddress(uplink.address);
    Incoming in;
    for (const PackedMessage& m : packet.messages) {
      in.tag.clear();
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
      if (!Take(in)) return false;
    }
    return true;
  }

  // Appends the base's batch in one go; when the disk cannot take it all, one message
  // at a time, so what fits is kept. False when one could not be stored.
  bool Flush(int32_t base, TossBase& b) {
    MessageBatch& batch = b.batch;
    if (batch.size() == 0) return true;
    if (!b.files.headers) {
      if (held == kMostHeldBases) {
        for (auto& [number, other] : bases) {
          other.files.headers.Close();
          other.files.lines.Close();
        }
        held = 0;
      }
      if (OpenForAppending(b.files, base)) ++held;
    }
    size_t stored = AppendBatch(b.files, batch, 0, batch.size()) ? batch.size() : 0;
    if (stored == 0)
      while (stored < batch.size() && AppendBatch(b.files, batch, stored, 1)) ++stored;
    for (size_t i = 0; i < batch.size(); ++i) {
      if (i < stored)
        b.index.entries[b.entries[i]].number = batch.headers[i].Number;
      else
        RemoveKey(b.index, b.entries[i]);
    }
    figures.messages += long(stored);
    bool all = stored == batch.size();
    batch.Clear();
    b.entries.clear();
    if (!all) FtnLog("message base " + BaseText(base) + " could not take a message (disk full?): the packet is kept");
    return all;
  }

  // The message into its base's batch, each part once (a dupe is counted, not stored).
  // False when it could not be stored.
  bool Take(Incoming& in) {
    ++waiting;
    TossBase* b = Base(in.base);
    if (!b) return false;
    uint32_t reply = in.reply_msgid.empty() ? kNoEntry : EntryOfMsgid(b->index, in.reply_msgid);
    // A reply to a message still in the batch needs that message's number.
    if (reply != kNoEntry && b->index.entries[reply].number == 0 && !Flush(in.base, *b)) return false;
    StoreLines(in.body, lines_at_hand);
    for (size_t p = 0; p < lines_at_hand.Parts(); ++p) {
      std::span<const std::string_view> lines = lines_at_hand.Part(p);
      DupeKey(lines, in.header, key_at_hand);
      bool added = false;
      uint32_t entry = AddKey(b->index, key_at_hand, added);
      if (!added) {
        ++figures.dupes;
        continue;
      }
      if (b->batch.size() == 0 && std::find(waiting_bases.begin(), waiting_bases.end(), in.base) == waiting_bases.end())
        waiting_bases.push_back(in.base);
      in.header.ReplyTo = reply != kNoEntry ? b->index.entries[reply].number : 0;
      b->batch.Start(in.header);
      for (std::string_view line : lines) b->batch.AddLine(line);
      b->entries.push_back(entry);
    }
    return true;
  }

  // Every batch appended. False when a message could not be stored.
  bool StoreWaiting() {
    for (int32_t base : waiting_bases)
      if (!Flush(base, bases[base])) return false;
    waiting_bases.clear();
    waiting = 0;
    return true;
  }

  // What a file gave: its messages taken whole (kWhole), some of them with the rest
  // unreadable (kDamaged: stored, then the file is kept in bad/), or none (kRefused).
  enum class Result { kWhole, kDamaged, kRefused };

  // A packet's messages into their bases' batches (failed set when one could not be).
  Result TakePacket(const std::string& bytes, const std::string& name) {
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
    failed = !Sort(packet, link);
    ++figures.packets;
    return error.empty() ? Result::kWhole : Result::kDamaged;
  }

  Result TakeBundle(const fs::path& path) {
    int zip_error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &zip_error);
    if (!zip) {
      FtnLog(path.filename().string() + ": not a ZIP bundle");
      return Result::kRefused;
    }
    Result result = Result::kWhole;
    bool took = false;
    zip_int64_t entries = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < entries && !failed; ++i) {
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
      Result r = TakePacket(bytes, name);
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
  Tosser tosser{config, figures, {}, {}, 0, 0, false, {}, {}, {}};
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
  // Messages are stored some twenty thousand at a time across packets (each base is
  // written once a group); the files they came in leave the inbound (or go to bad/ when
  // damaged) once all of them are stored.
  constexpr size_t kGroup = 20000;
  std::vector<std::pair<fs::path, Tosser::Result>> taken;
  auto store = [&]() {
    if (!tosser.StoreWaiting()) return false;
    for (const auto& [path, result] : taken) {
      if (result == Tosser::Result::kDamaged) {
        tosser.Refuse(path);
      } else {
        fs::remove(path, ec);
      }
    }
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
      result = tosser.TakePacket(bytes, path.filename().string());
    } else {
      result = tosser.TakeBundle(path);
    }
    if (tosser.failed) return false;
    if (result == Tosser::Result::kRefused) {
      tosser.Refuse(path);
      continue;
    }
    taken.push_back({path, result});
    if (tosser.waiting >= kGroup && !store()) return false;
  }
  return store();
}

}  // namespace zun
