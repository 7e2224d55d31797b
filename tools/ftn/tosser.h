// zunftn's work, each step one procedure over the board in the current directory:
// tossing the inbound into the bases, scanning what the board's callers wrote into
// bundles for the uplinks, binkd's configuration and a poll. Messages are stored and
// read only through the message base code (messages/message_base.h).
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <vector>

#include "ftn/ftn.h"
#include "messages/message_base.h"
#include "tools/ftn/ftn_config.h"

namespace zun {

// The network's own files in the board directory.
inline constexpr const char* kFtnFolder = "FTN";
inline constexpr const char* kScanMarksFile = "FTN/SCAN.DAT";      // base and last number scanned
inline constexpr const char* kScanJournalFile = "FTN/SCAN.JNL";    // a scan being finished
inline constexpr const char* kFtnLogFile = "FTN/ZUNFTN.LOG";
inline constexpr const char* kBinkdConfigFile = "FTN/binkd.conf";

// A line for the sysop: to stderr and to the log.
void FtnLog(const std::string& line);

// ---- A network message in a base ---------------------------------------------------
// The board's own kludge naming the link a message came from; never sent on.
inline constexpr const char* kLinkKludge = "ZUNLINK";
// Parts of a message too long for one base message: "ZUNPART: 2/3".
inline constexpr const char* kPartKludge = "ZUNPART";

// The base lines of a network message: kludges (01h first), the text wrapped at the
// line width, SEEN-BY and PATH; more than a message holds is cut into parts, each
// with the kludges and its ZUNPART line. Built into buffers a tosser keeps from one
// message to the next, so a message costs no allocation once they have grown.
struct StoredLines {
  std::string bytes;                     // every piece's text, one after another
  std::vector<size_t> ends;              // where each piece ends in bytes
  std::vector<std::string_view> pieces;  // the pieces, once bytes is complete
  std::vector<std::string_view> lines;   // the parts' lines, one part after another
  std::vector<size_t> part_ends;         // where each part ends in lines
  std::vector<NetNode> seen, path;
  size_t Parts() const { return part_ends.size(); }
  std::span<const std::string_view> Part(size_t i) const;
  void Add(std::string_view prefix, std::string_view text);
};
void StoreLines(const MessageBody& body, StoredLines& out);
// The lines of a stored message as a body again (01h lines as kludges, SEEN-BY ...).
MessageBody StoredBody(const std::vector<std::string>& lines);

// What a base holds of network messages: every message's dupe key with its number (0
// while it waits to be appended). A message with a MSGID is known by "I" and the MSGID
// (its first part by "I<msgid>#1"), which threads replies too; a caller's message has
// the MSGID its scan gives it. The keys lie in one buffer and the table holds only
// their hashes and entries, so a key is found with about one look into memory however
// large the area; an entry keeps its id for the whole toss.
struct AreaIndex {
  struct Entry {
    uint64_t hash = 0;
    uint32_t key_at = 0, key_size = 0;
    int32_t number = 0;
    bool removed = false;
  };
  std::string keys;              // every key, one after another
  std::vector<Entry> entries;    // an entry's id is its place here
  std::vector<uint64_t> table;   // open addressing: high half of the hash, id + 1; 0 empty
  size_t used = 0;               // slots of the table that are not empty
};
constexpr uint32_t kNoEntry = UINT32_MAX;
// The entry of key, added with number 0 when there is none (added says which).
uint32_t AddKey(AreaIndex& index, std::string_view key, bool& added);
// The entry of key; kNoEntry when there is none.
uint32_t FindKey(const AreaIndex& index, std::string_view key);
// Takes out a key whose message could not be stored.
void RemoveKey(AreaIndex& index, uint32_t id);
// Room for this many more keys without the table being rebuilt.
void ReserveKeys(AreaIndex& index, size_t more);
// The key a stored message is known by, into key: its MSGID, or its origin, date,
// subject and author (and its part, for a message stored in parts).
void DupeKey(std::span<const std::string_view> lines, const MessageHeader& header, std::string& key);
// The entry of the message with this MSGID; kNoEntry when none is known.
uint32_t EntryOfMsgid(const AreaIndex& index, const std::string& msgid);
// The MSGID the scan gives a caller's message of this base.
std::string LocalMsgid(const FtnAddress& aka, const std::string& tag, const MessageHeader& h);
// Reads every message of base n, whose descriptor gives this pack offset, into the
// index, headers in blocks and each message's lines in one read, beside whatever base
// is open. False when the base's files cannot be read.
bool LoadAreaIndex(int32_t base, int32_t pack_offset, const std::string& tag, const FtnAddress& aka,
                   AreaIndex& index);

// ---- The steps ----------------------------------------------------------------------
struct TossFigures {
  long packets = 0, messages = 0, dupes = 0, bad = 0, netmail = 0, refused_files = 0;
};
// Every packet and bundle of the inbound into the bases; a file leaves the inbound only
// when all its messages are stored. False when something could not be stored (a full
// disk): the file stays for the next toss.
bool Toss(const FtnConfig& config, TossFigures& figures);

struct ScanFigures {
  long messages = 0, netmail = 0, bundles = 0;
};
bool Scan(const FtnConfig& config, ScanFigures& figures);

// binkd's configuration for the board, written to kBinkdConfigFile; its host path.
bool WriteBinkdConfig(const FtnConfig& config, std::string& path, std::string& error);
// binkd run to the uplink (every uplink with a host when name is ""), then a toss.
bool Poll(const FtnConfig& config, const std::string& name);

// The folder of the board's outbound for a system (binkley style), its .flo and .bsy.
std::string OutboundFolder(const FtnConfig& config, const FtnAddress& to);
std::string FlowFileBase(const FtnConfig& config, const FtnAddress& to);  // without .flo

}  // namespace zun
