// FidoNet-technology mail as bytes: node addresses, type 2+ packets and the messages
// in them, a message's text split into its kludge lines, visible lines, SEEN-BY and
// PATH, and the character sets a packet's text may come in. Standard C++ only: no
// files here; the tosser (tools/ftn) reads and writes them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zun {

// ---- Addresses -------------------------------------------------------------------
struct FtnAddress {
  int zone = 0;
  int net = 0;
  int node = 0;
  int point = 0;
  auto operator<=>(const FtnAddress&) const = default;
};
// "zone:net/node" or "zone:net/node.point", an "@domain" tail allowed and dropped.
// Numbers 0..65535, zone and net at least 1.
bool ParseFtnAddress(std::string_view text, FtnAddress& out);
std::string FormatFtnAddress(const FtnAddress& address);  // the point only when not 0

// ---- Packets ---------------------------------------------------------------------
constexpr size_t kPacketHeaderSize = 58;
constexpr size_t kPacketPasswordWidth = 8;
constexpr size_t kFtnNameWidth = 35;     // To and From, without the closing zero
constexpr size_t kFtnSubjectWidth = 71;
constexpr size_t kFtnDateWidth = 19;
// Message attributes (the ones a tosser acts on).
constexpr uint16_t kAttributePrivate = 0x0001;
constexpr uint16_t kAttributeLocal = 0x0100;

struct PacketHeader {
  FtnAddress orig;
  FtnAddress dest;
  int year = 0, month = 0, day = 0;  // month 1..12
  int hour = 0, minute = 0, second = 0;
  std::string password;  // up to 8 characters
  uint16_t product_code = 0;
};

// One packed message. Net and node are the packed header's; the zone and the points
// come from the packet header and the INTL, FMPT and TOPT kludges.
struct PackedMessage {
  uint16_t orig_node = 0, dest_node = 0, orig_net = 0, dest_net = 0;
  uint16_t attribute = 0, cost = 0;
  std::string date_time;  // "DD Mon YY  HH:MM:SS"
  std::string to, from, subject;
  std::string text;       // lines ended by CR, as in the packet
};

struct Packet {
  PacketHeader header;
  std::vector<PackedMessage> messages;
};

// A whole packet file. False with the reason for a packet that is not one of type 2
// (a header too short, another type); a packet cut off inside a message keeps the
// messages before it and says so in error, with true: what arrived whole is tossed.
bool ReadPacket(std::string_view bytes, Packet& out, std::string& error);
// A type 2+ packet (FSC-0048 point addressing) with its terminating zero.
std::string WritePacket(const Packet& packet);

// ---- Dates -----------------------------------------------------------------------
// The FTS-0001 date "DD Mon YY  HH:MM:SS" (or the SEAdog "Www DD Mon YY HH:MM") as the
// message base keeps it: MM-DD-YY and HH:MM:SS. False when it is neither form.
bool ParseFtnDate(std::string_view text, std::string& date, std::string& time);
// The base's MM-DD-YY and HH:MM:SS as an FTS-0001 date; a field that does not read
// gives 01 Jan 80 00:00:00 parts.
std::string FormatFtnDate(const std::string& date, const std::string& time);

// ---- Message text ----------------------------------------------------------------
// A message's text taken apart. Kludges are kept without their 01h and in order,
// wherever they stood; PATH lines (a kludge) and SEEN-BY lines (plain lines at the end,
// after the origin) are kept apart for forwarding.
struct MessageBody {
  std::string area;                   // the AREA: tag, "" for netmail
  std::vector<std::string> kludges;   // "MSGID: 1:2/3 0badcafe"
  std::vector<std::string> lines;     // what a reader sees: text, tear line, origin
  std::vector<std::string> seen_by;   // the text after "SEEN-BY: "
  std::vector<std::string> path;      // the text after "\x01PATH: "
};
// Lines end at CR; LF is dropped (some tossers send CR LF).
MessageBody ParseMessageBody(std::string_view text);
// The packet form: AREA line, kludges, lines, SEEN-BY, PATH, each ended by CR.
std::string FormatMessageBody(const MessageBody& body);
// The value of the first kludge named name ("MSGID"), without "NAME: "; "" when none.
std::string KludgeValue(const std::vector<std::string>& kludges, std::string_view name);
// The same for one kludge (without its 01h): false when it is not named name.
bool KludgeLineValue(std::string_view kludge, std::string_view name, std::string& value);
bool KludgeLineValue(std::string_view kludge, std::string_view name, std::string_view& value);
// The address at the front of a MSGID or REPLY value ("1:2/3@net 1234abcd").
bool MsgidAddress(std::string_view msgid, FtnAddress& out);

// A line a caller never sees: a kludge (01h first) or a SEEN-BY line.
bool IsHiddenLine(std::string_view line);
// The lines of a stored message a reader leaves out: its kludges and, in a network
// message (one with a kludge), its SEEN-BY lines; a caller's own message, which holds
// no kludge, shows every line it has, one starting "SEEN-BY:" too.
std::vector<bool> HiddenStoredLines(const std::string* lines, size_t count);

// The origin line " * Origin: ... (1:2/3)": its address, when it has one.
bool OriginAddress(const std::vector<std::string>& lines, FtnAddress& out);

// ---- SEEN-BY and PATH ------------------------------------------------------------
using NetNode = std::pair<int, int>;
// "5020/1 2 3 5030/4" in the two-dimensional short form, appended in order (PATH's
// order matters; SEEN-BY is a set).
void ParseNetNodes(std::string_view text, std::vector<NetNode>& out);
// The short form again, in the order given, cut into values of at most width characters.
std::vector<std::string> FormatNetNodes(const std::vector<NetNode>& nodes, size_t width);
// The same, each value handed to put as it is complete (a tosser's lines, without a
// string for each).
void FormatNetNodes(const std::vector<NetNode>& nodes, size_t width,
                    const std::function<void(std::string_view)>& put);

// ---- Character sets --------------------------------------------------------------
// Text as the base keeps it (CP437) from the CHRS kludge's charset: UTF-8 decoded
// ("?" for what CP437 lacks), Latin-1 mapped, anything else (CP437, IBMPC, ASCII,
// none) as it came.
std::string TextToCp437(std::string_view text, std::string_view chrs);
// Whether TextToCp437 changes text of this charset (UTF-8, Latin-1).
bool CharsetIsTranslated(std::string_view chrs);

}  // namespace zun
