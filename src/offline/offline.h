// What offline mail offers: the caller's new messages as a packet to read in an
// offline reader (BBSID.QWK, menu code 40), the reader's replies taken back and posted
// (BBSID.REP, menu code 41), and the caller's choice of bases and limits (menu code 42,
// kept in the caller's own settings file). The packet and reply formats, the ZIP
// archive around them and the checks of a reply packet are offered too, for the tests,
// the fuzz target and the benchmark.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "messages/message_base.h"
#include "pc/zip_archive.h"

namespace zun {

// ---- Menu commands --------------------------------------------------------------------
// Code 40: BBSID.QWK of the new messages in the caller's chosen bases, sent with the
// caller's protocol as a download is; LastRead moves on only when the protocol program
// reports the packet sent.
void DownloadQwkPacket(std::string& command_line);
// Code 41: BBSID.REP received with the caller's protocol and posted, every message or
// none; a reply already posted once is not posted again.
void UploadRepPacket(std::string& command_line);
// Code 42: the bases that go into the caller's packets and the packet's limits.
void ChooseOfflineMail();

// ---- The board's and the caller's settings -------------------------------------------
// BOARD.INI [qwk]: the sysop's limits and the packet's text files (in TextDirectory).
struct QwkBoardSettings {
  long MaxPerBase = 500;   // messages of one base in one packet
  long MaxTotal = 3000;    // messages in one packet
  long MaxReplyKB = 1024;  // the largest reply packet taken, unpacked
  std::string WelcomeFile = "WELC.1";
  std::string NewsFile = "NEWS.TXT";
  std::string GoodbyeFile = "LOGOFF.TXT";
};
// False, with the error naming BOARD.INI's line, when a value is wrong.
bool ReadQwkBoardSettings(QwkBoardSettings& out, std::string& error);

// USERS/<record>.INI [qwk]: the bases chosen (none listed: every base the caller may
// read), the caller's own limits (0: the board's), and the replies already posted.
struct QwkCallerSettings {
  std::vector<int32_t> Bases;
  long PerBase = 0;
  long Total = 0;
  std::vector<uint64_t> Posted;  // digests of the last replies posted, oldest first
};
bool ReadQwkCallerSettings(QwkCallerSettings& out, std::string& error);

// ---- The packet's bytes ---------------------------------------------------------------
constexpr size_t kQwkBlockSize = 128;
constexpr char kQwkLineEnd = char(0xE3);
constexpr size_t kQwkFieldWidth = 25;  // To, From, Subject in the 128-byte header

// The 128-byte header of a message in MESSAGES.DAT (and of a reply in BBSID.MSG).
struct QwkHeader {
  char Status = ' ';       // ' ' public, '-' public read, '+' private, '*' private read
  std::string Number;      // 7 characters; in a reply, the conference number
  std::string Date;        // MM-DD-YY
  std::string Time;        // HH:MM
  std::string To, From, Subject;  // 25 characters each
  std::string Password;    // 12
  std::string ReplyTo;     // 8
  std::string Blocks;      // 6: 128-byte blocks of the message, its header included
  uint8_t Active = 0xE1;   // 0xE1 active, 0xE2 killed
  uint16_t Conference = 0;
  uint16_t LogicalNumber = 0;
  char NetTag = ' ';
};
void PackQwkHeader(const QwkHeader& header, uint8_t* bytes);
QwkHeader UnpackQwkHeader(const uint8_t* bytes);

// The 4-byte Microsoft binary single of the .NDX files, for a whole number 0..2^24.
void PackMbfNumber(uint32_t value, uint8_t* bytes);
// Back to a whole number; false for a negative or fractional value.
bool UnpackMbfNumber(const uint8_t* bytes, uint32_t& value);

// One base of the packet: its number (the conference) and name.
struct PacketBase {
  int32_t Number = 0;
  std::string Name;
  bool Chosen = true;  // in the caller's packets (TOREADER.EXT marks it subscribed)
};
// One message to go into the packet.
struct PacketMessage {
  int32_t Base = 0;
  MessageHeader Header;
  std::vector<std::string> Lines;
};
// What goes around the messages: CONTROL.DAT's lines and the text files.
struct PacketFrame {
  std::string BbsId, BoardName, SysopName, CallerName;
  std::string Date, Time;  // MM-DD-YYYY, HH:MM:SS
  std::vector<PacketBase> Bases;  // every base the caller may read, in order
  std::string Welcome, News, Goodbye;  // the files' bytes; empty: not in the packet
};

// The files of a packet by name, as they go into the ZIP archive.
using PacketFiles = ZipFiles;

// MESSAGES.DAT, the .NDX files and HEADERS.DAT grow message by message; the rest is
// written by Finish.
class QwkPacketWriter {
 public:
  explicit QwkPacketWriter(const PacketFrame& frame);
  void Add(const PacketMessage& message);
  int32_t Count() const { return count_; }
  PacketFiles Finish();

 private:
  const PacketFrame& frame_;
  std::string messages_;
  std::string headers_;
  std::map<int32_t, std::string> indexes_;
  std::string personal_;
  std::string text_;  // one message's text, reused
  int32_t count_ = 0;
};

// ---- The packet of a caller's new messages -------------------------------------------
struct QwkLimits {
  long PerBase = 500;
  long Total = 3000;
};
// Where a base's walk ended: LastRead moves there once the packet is sent.
struct BaseWalk {
  int32_t Base = 0;
  int32_t LastWalked = 0;
  int32_t Taken = 0;  // messages of the base in the packet
};
// The new messages (after the caller's LastRead) of the frame's chosen bases, up to the
// limits: killed ones left out, private ones only for their addressee. The current
// base and its numbering are untouched.
PacketFiles BuildQwkPacket(const PacketFrame& frame, const QwkLimits& limits, std::vector<BaseWalk>& walks,
                           int32_t& count);

// ---- Reply packets --------------------------------------------------------------------
struct RepMessage {
  int32_t Base = 0;
  std::string To, Subject;  // as the reader wrote them (long forms taken from QWKE lines)
  bool Private = false;
  int32_t ReplyTo = 0;
  std::vector<std::string> Lines;
};

// The messages of BBSID.MSG (and HEADERS.DAT when present); false with a line for the
// caller when the packet is not sound: wrong BBS id, a size that is not whole blocks,
// a block count that runs past the end or is no number, a conference that is no number.
bool ReadRepMessages(const std::string& msg, const std::string& headers_dat, const std::string& bbs_id,
                     std::vector<RepMessage>& out, std::string& error);

// The digest a reply is known by when it comes again.
uint64_t RepMessageDigest(const RepMessage& message);

}  // namespace zun
