// Message base storage: the files of base n (M<n>.MES, M<n>.TXT, M<n>.LMR, M<n>.USR,
// TEXT.<n>, ANA.<n>), message numbering with the pack offset, the caller's last-read
// pointers, and the node's in-memory base state. Reading and entering messages use
// only what is declared here.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos_file.h"

namespace zun {

// ---- Record layouts ---------------------------------------------------------------
constexpr size_t kMessageHeaderSize = 161;
constexpr size_t kLineRecordSize = 81;  // a text of 80
constexpr size_t kLastReadSize = 4;
constexpr size_t kHeaderNameWidth = 40;  // To, From, Subject
constexpr size_t kHeaderDateWidth = 8;   // Date, Time
constexpr size_t kMessageLineWidth = 80;
constexpr size_t kBaseNameWidth = 20;

// Status values. 2 reads as public and 3 as private.
constexpr uint8_t kStatusPublic = 0;
constexpr uint8_t kStatusPrivate = 1;
constexpr uint8_t kStatusKilled = 5;
bool IsPrivateStatus(uint8_t status);  // 1 or 3
bool IsPublicStatus(uint8_t status);   // 0 or 2

// One 161-byte record of M<n>.MES.
struct MessageHeader {
  int32_t Number = 0;
  std::string To;       // upper case, or ALL
  std::string From;     // as in the user file, or ANONYMOUS
  std::string Subject;
  uint8_t Status = kStatusPublic;
  uint8_t Received = 0;
  std::string Date;     // MM-DD-YY
  std::string Time;     // HH:MM:SS
  int32_t ReplyTo = 0;
  int16_t SenderRecord = 0;
  int32_t TextStart = 0;  // first line record in M<n>.TXT, 0-based
  int32_t TextEnd = 0;    // TextStart + number of lines
};

// Packing; the bytes behind each text's length are zero when packed.
void PackMessageHeader(const MessageHeader& header, uint8_t* bytes);
MessageHeader UnpackMessageHeader(const uint8_t* bytes);
void PackLineRecord(std::string_view line, uint8_t* bytes);
std::string UnpackLineRecord(const uint8_t* bytes);

// ---- File names ------------------------------------------------------------------
// "M" + base text + ext: the base text is the number as written ("05" keeps its zero).
std::string BaseFileName(const std::string& base_text, const std::string& ext);  // ext ".MES"
std::string BaseText(int32_t base);  // decimal, no leading zeros
// TEXT.<base text> in TextDirectory.
std::string BaseTitleFile(const std::string& base_text);

// ---- In-memory state (one per node) -----------------------------------------------
extern int32_t CurrentBaseNumber;
// CurrentBaseName (text of 20) is declared in messages/messages.h.
extern int32_t PackOffset;          // of the last descriptor read
extern MessageHeader CurrentHeader;
// Lines ReadMessage put into MessageLines for CurrentHeader: its line count, kept to
// 0..200 (a header claiming more than the buffer holds gets the first 200).
extern int CurrentLineCount;
extern bool AnonymousBase;          // ANA.<n> exists for the current base
// The read prompt's memorised message number (M and T; 0: none); a base change
// clears it.
extern int32_t MemorisedMessage;

// The message line buffer shared in turn by reading, entry, transfers and scripts:
// lines 1..200 of at most 80 characters (index 0 unused).
constexpr int kMessageLineCount = 200;
extern std::array<std::string, kMessageLineCount + 1> MessageLines;
void ClearMessageLines();

// The most lines one message may hold: the count stored must fit in one byte.
constexpr int kMaxStoredLines = 255;

// ---- Operations -----------------------------------------------------------------
// Opens M<n>.MES and M<n>.TXT of base n for reading and writing (a read-only file for
// reading: its saves are refused); a missing file is not reported (reads then yield
// nothing, writes do nothing). Closes a base already open.
void OpenBase(int32_t base);
void CloseBase();
bool BaseIsOpen();
// Records in M<n>.MES of the open base (0 when none is open).
int32_t MessageCount();
// The highest existing number: PackOffset + MessageCount().
int32_t HighestMessage();

// Reads the header of message m into CurrentHeader and its lines into MessageLines 1..
// (at most 200 are kept). False when the record does not exist (CurrentHeader is then
// cleared to an empty header with no lines).
bool ReadMessage(int32_t m);
// Appends CurrentHeader with MessageLines 1..count as a new message of the open base,
// setting Number, TextStart and TextEnd. A save the disk cannot take leaves both files
// as they were. count is clamped to 0..kMaxStoredLines (and
// to the buffer's 200). Holds an exclusive lock on M<n>.MES from reading the sizes to
// the last line written, so two nodes never interleave. False when nothing was written.
bool AppendMessage(int count);
// Messages for AppendBatch with their lines already packed as line records, so a
// tosser's thousands go in without a string for each line. A message keeps at most as
// many lines as AppendMessage stores; Clear empties it and keeps the room.
struct MessageBatch {
  std::vector<MessageHeader> headers;
  std::vector<size_t> line_ends;  // message i's records end here (counted in records)
  std::vector<uint8_t> records;   // kLineRecordSize bytes a line
  size_t size() const { return headers.size(); }
  void Clear();
  // A message with no lines yet; AddLine adds to the last one started.
  void Start(const MessageHeader& header);
  void AddLine(std::string_view line);
};
// Appends messages first .. first + count - 1 of the batch in order, as AppendMessage
// appends each, under one lock and with one write to each file (a tosser's thousands
// cost what one does), setting each one's Number, TextStart and TextEnd. All or none:
// a save the disk cannot take leaves both files as they were.
bool AppendBatch(MessageBatch& batch, size_t first, size_t count);
// A base held open for appending beside the open base, for as long as its holder
// wants (a tosser's many bases at once): opened as OpenBase opens one, a pending pack
// finished first; each append then takes the base's lock and reads its pack offset
// afresh, as an append to the open base does. Closed when it goes.
struct AppendingBase {
  std::string base_text;
  DosFile headers, lines;  // M<n>.MES, M<n>.TXT
  int32_t pack_offset = 0;  // as the last append read it
};
// False when the base's files cannot be opened for writing (or its pack finished).
bool OpenForAppending(AppendingBase& held, int32_t base);
bool AppendBatch(AppendingBase& held, MessageBatch& batch, size_t first, size_t count);
// Writes CurrentHeader back over message m's record. False when m is not in the base.
bool RewriteHeader(int32_t m);
// A scan's look at message m: its header only, into CurrentHeader (no lines: the line
// count is 0), taken from headers read ahead in blocks. The headers ahead are dropped
// by DropHeadersAhead, by any write to the base and when the base is opened or closed;
// a scan drops them whenever it waits for the caller, so it never acts on headers
// older than its own run. False when m is not in the base.
bool ReadHeaderAhead(int32_t m);
void DropHeadersAhead();

// Headers read in one block (records first .. first + count - 1).
struct HeaderBlock {
  int32_t first = 0;
  int32_t count = 0;
  std::vector<uint8_t> bytes;
};

// Walking the headers of any base without touching the open one (the new-mail
// summary): records count from 0, message number = PackOffset + record + 1.
struct HeaderScan {
  DosFile file;
  HeaderBlock block;  // read ahead under one shared lock per block
  DosFile text;       // M<n>.TXT, when OpenTextScan opened it
};
bool OpenHeaderScan(HeaderScan& scan, int32_t base);  // false when M<n>.MES is missing
int32_t ScanRecordCount(HeaderScan& scan);
bool ScanHeader(HeaderScan& scan, int32_t record, MessageHeader& header);
void CloseHeaderScan(HeaderScan& scan);
// A walk that also takes the messages' text (offline packets): M<n>.TXT opened beside
// the headers, and a message's lines read in one piece (at most kMaxStoredLines).
bool OpenTextScan(HeaderScan& scan, int32_t base);
bool ScanLines(HeaderScan& scan, const MessageHeader& header, std::vector<std::string>& lines);

// The caller's (UserNumber's) last-read pointer of base n. A record beyond the end of
// M<n>.LMR reads as 0; writing one extends the file with zero records.
int32_t ReadLastRead(int32_t base);
// The same, but a missing or unreadable M<n>.LMR stops the node with the run-time I/O
// error report (the new-mail summary).
int32_t ReadLastReadChecked(int32_t base);
void WriteLastRead(int32_t base, int32_t number);

// Reads M<n>.USR: sets PackOffset and returns the first 20 characters of the name
// line; a missing file stops the node with the run-time I/O error report.
std::string ReadBaseDescriptor(int32_t base);

// M<n>.USR as it stands, for what looks at a base without selecting it: the pack
// offset, the name (20 characters) and the access list (blank lines are no names).
// False when the file is missing.
struct BaseDescriptor {
  int32_t PackOffset = 0;
  std::string Name;
  std::vector<std::string> Access;  // upper case
};
bool ReadDescriptorFile(const std::string& base_text, BaseDescriptor& out);
// An empty list is open to everyone; otherwise only to a caller named in it.
bool DescriptorAdmits(const BaseDescriptor& descriptor, const std::string& caller_name);
// Whether the caller may select base n: TEXT.<n> and M<n>.MES exist and the access
// list admits the caller. The descriptor is given back.
bool BaseOpenToCaller(int32_t base, BaseDescriptor& descriptor);

// Appends a message to base n whatever the current base is, as a save does (the
// header's Number, TextStart and TextEnd are set): the current base, its pack offset,
// the header in memory and the message lines are as they were afterwards. At most
// kMaxStoredLines lines. False when nothing was written.
bool PostMessage(int32_t base, MessageHeader& header, const std::vector<std::string>& lines);

// ---- Maintenance (the sysop's zunbases) --------------------------------------------
// Packs base n: killed messages at the front leave M<n>.MES (the descriptor's pack
// offset counts them), every killed message's lines leave M<n>.TXT; numbers and
// last-read pointers keep meaning the same messages. All or nothing through the
// journal M<n>.PKJ, under the write lock of M<n>.MES. step, when given, is called
// after each stage (1-4 before the commit, 11 and on while copying, 20 done): a test
// stops the tool there.
struct PackResult {
  bool packed = false;      // the base's files changed
  int32_t dropped = 0;      // killed messages that left the front
  int32_t emptied = 0;      // killed messages further on, kept without lines
  int32_t pack_offset = 0;  // the descriptor's afterwards
  int64_t lines_before = 0, lines_after = 0;
  std::string error;        // when false is returned
};
using PackStep = std::function<void(int)>;
bool PackBase(int32_t base, PackResult& result, const PackStep& step = nullptr);
// Whether a pack of the base (its text: "5") committed and is not yet copied over it.
bool PackPending(const std::string& base_text);
// Finishes such a pack (waiting for the lock of M<n>.MES); true when none is pending
// afterwards. The node calls it before it reads a base's descriptor or opens the base,
// and opens no base whose pack it cannot finish.
bool FinishPendingPack(const std::string& base_text);

// Kills the live messages of a base (its text: "5") that kill picks, newest first, under
// the write lock of M<n>.MES, a pending pack finished first; killed counts them (those
// killed before a failure too). False with a reason when the base cannot be read or
// written.
bool KillMessages(const std::string& base_text, const std::function<bool(const MessageHeader&)>& kill,
                  long& killed, std::string& error);

// The descriptor's pack line: "PACK: <offset>"; false when the line is not one.
bool ParsePackLine(const std::string& line, int32_t* offset);

// Whether a caller's base choice may name files at all: no path separator, colon or
// dot (a caller's text must never name a file outside the board).
bool IsPlainBaseText(const std::string& text);

}  // namespace zun
