// What the file-areas subsystem offers: the sysop's file lists (FILE.MEN and FILE.<n>
// in the text directory) shown and searched, and downloads and uploads carried out by
// the protocol programs behind the sysop's batch files (PROTO.LST, <prefix>S.BAT and
// <prefix>R.BAT), with the caller's transfer counters kept.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zun {

// ---- File lists ---------------------------------------------------------------------
// Menu code 5: pages one list after another (the list number after the command's key,
// or asked with prompt 50) until the caller answers with an empty line. command_line is
// the menu line typed, whose pending answer the command uses up.
void ShowFileLists(std::string& command_line);
// Menu code 33: asks for a text (prompt 100) and an area or "A" for all (prompt 101),
// and shows every line of the lists the caller may read that holds the text.
void SearchFileLists();

enum class SearchResult { kOk, kNoFile, kNoAccess };
// Searches TextDirectory\FILE.<area> for the text (either case) and shows the header
// (prompt 145) and each line found (prompt 146). `counter` counts the lines shown and
// pauses the output after 21 of them.
SearchResult SearchOneList(int area, const std::string& text, uint16_t& counter);

// ---- Transfers ------------------------------------------------------------------------
// Menu code 3: the menu command's Argument, the name after the command's key, or the
// name asked (prompt 40) is looked for in the download areas open to the caller and
// sent through the chosen protocol's <prefix>S.BAT. argument and command_line are the
// command's Argument and the menu line typed, which the command uses up (a typed name
// becomes the argument).
void DownloadFile(std::string& argument, std::string& command_line);
// Menu code 4, and the message editor through UploadMessage: receives a file into the
// UploadDirectory through the chosen protocol's <prefix>R.BAT and describes it in a list.
// The argument "MESSAGE" is message mode; a failed upload sets it to "ABORTED".
void UploadFile(std::string& argument, std::string& command_line);

// A file the node made for the caller (an offline-mail packet) or takes from one, moved
// by the caller's protocol as downloads and uploads are: the speed checked, the protocol
// asked (its letter may follow on the command line), the transfer announced. kDone only when the protocol program reports success
// (exit code 0) with the caller still on line.
enum class TransferOutcome { kNotStarted, kFailed, kDone };
// As a download: the time left checked and the minutes taken; the download counters
// count it only when it was sent.
TransferOutcome SendNodeFile(const std::string& dos_path, const std::string& shown_name, std::string& command_line);
// As a message upload: into dos_path (removed first), no name, description or list
// asked, the upload counters untouched; kDone also needs the file there afterwards.
TransferOutcome ReceiveNodeFile(const std::string& dos_path, const std::string& shown_name, std::string& command_line);

// At start-up: the file of an upload this node was receiving when it ended beyond
// catching (no list names it: only part of it came) is removed and logged.
void SweepUnfinishedUpload();

// "MESSAGE" while the message editor's upload runs; UploadFile sets it to "NO MESSAGE"
// when it starts its common part and back to "MESSAGE" in message mode.
extern std::string UploadMarker;
// The message editor's U: UploadFile in message mode (no name, description or list
// asked; the counters untouched). True when the text arrived at MessageUploadPath(),
// which the editor then reads and deletes.
bool UploadMessage();
// UploadDirectory + "\MESS" + NodeSuffix + ".TMP".
std::string MessageUploadPath();

// A name the caller types for a transfer: one to eight characters, optionally a dot and
// one to three more, of letters, digits and the punctuation DOS allows in names that no
// command line or shell treats specially, not beginning with "-" and not a DOS device
// (CON, NUL.ZIP ...). Nothing else is joined to the sysop's directories.
bool IsPlainDosFileName(const std::string& name);
// Why the name is not such a name, in words for the caller; empty when it is.
std::string FileNameRefusal(const std::string& name);

// ---- PROTO.LST ------------------------------------------------------------------------
constexpr int kMaxProtocols = 20;

// One "@" line: column 2 the letter, columns 4-28 the name, 30-36 the batch prefix.
struct ProtocolEntry {
  std::string Line;  // at most 80 characters
};

struct ProtocolList {
  std::vector<ProtocolEntry> Entries;  // the first kMaxProtocols "@" lines
  std::vector<std::string> MenuText;   // every other line, in file order
};

struct ProtocolChoice {
  std::string Name;    // columns 4-28 as they stand; empty: nothing chosen
  std::string Prefix;  // columns 30-36, blanks kept
};

ProtocolList ParseProtocolList(const std::vector<std::string>& lines);
// The last entry whose column 2 is the letter; an empty choice when none is.
ProtocolChoice FindProtocol(const ProtocolList& list, char letter);

// ---- Transfer figures -----------------------------------------------------------------
// The size in kilobytes rounded to the nearest whole one (512 bytes round up).
int64_t RoundedKilobytes(int64_t size);
// ((K x 40) div 60) div speed factor, and at least 1.
int64_t TransferMinutes(int64_t size, int speed_factor);
// Blocks of 1024 bytes for a protocol whose name holds "Ymodem" (this case only), of
// 128 otherwise, rounded to the nearest whole block.
int64_t TransferBlocks(int64_t size, const std::string& protocol_name);
// The line an upload adds to its list: the name in 13 columns, the size ending in
// column 20, the date and the description (at most 49).
std::string UploadListLine(const std::string& name, int64_t size, const std::string& date,
                           const std::string& description);

}  // namespace zun
