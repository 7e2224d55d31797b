// Menu code 3: a file of the download areas sent to the caller by the protocol
// program behind <prefix>S.BAT (at the console: copied with COPY).
#include <string>

#include "external/external.h"
#include "files/files_internal.h"
#include "node/node.h"
#include "serial/serial.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

constexpr size_t kPendingMax = 16;
constexpr size_t kTypedNameMax = 13;

struct FoundFile {
  std::string path;  // the area's directory + "\" + name
  int64_t size = 0;
};

// The sysop's fixed name, else the name typed after the command's key (kept
// as the Argument), else one asked for. A typed name that is not a plain file name is
// treated as one that does not exist: empty.
std::string FileNameToSend(std::string& argument, const std::string& command_line) {
  if (!argument.empty()) return argument;
  size_t blank = command_line.find(' ');
  std::string pending = blank == std::string::npos ? "" : Cut(command_line.substr(blank + 1), kPendingMax);
  if (!pending.empty()) {
    argument = pending;
    return IsPlainDosFileName(pending) ? pending : "";
  }
  SendLine("");
  std::string typed = Cut(UpperStr(InputLine(GetPrompt(kDownloadWhichFilePrompt))), kTypedNameMax);
  return IsPlainDosFileName(typed) ? typed : "";
}

// The highest-numbered area open to the caller that holds the file.
bool FindInDownloadAreas(const std::string& name, FoundFile& found) {
  bool any = false;
  for (size_t k = 0; k < NodeConfig.DownloadDirectory.size(); ++k) {
    const std::string& directory = NodeConfig.DownloadDirectory[k];
    if (directory.empty()) continue;
    std::string path = directory + "\\" + name;
    int64_t size = 0;
    if (ReadableFileSize(path, size) && CurrentUser.SecLevel >= NodeConfig.DownloadLevel[k]) {
      found = {path, size};
      any = true;
    }
  }
  return any;
}

void Announce(const std::string& name, const ProtocolChoice& protocol, int64_t size, int64_t minutes) {
  SendLine("");
  SendTransferInfo("Filename: ", name);
  SendTransferInfo("Protocol: ", protocol.Name);
  SendTransferInfo("FileSize: ", std::to_string(size) + " (" + std::to_string(RoundedKilobytes(size)) + "K)");
  SendTransferInfo("  Blocks: ", std::to_string(TransferBlocks(size, protocol.Name)));
  SendText(GetPrompt(kTransferLabelPrompt) + "XferTime: " + GetPrompt(kTransferLabelPrompt) + std::to_string(minutes) +
           " minutes (approx.)\r\n");
  SendLine("");
  SendText(GetPrompt(kDownloadAnnouncePrompt) + " " + name + " via " + protocol.Name + " " + GetPrompt(kTransferAnnounceEndPrompt) +
           "\r\n");
}

CommandComResult RunSend(const std::string& prefix, const std::string& path) {
  if (!LocalSession)
    return RunTransferProgram("/C " + prefix + "S.BAT " + std::to_string(NodeConfig.ComPort) + " " + SpeedText + " " +
                              path);
  SendText("\r\n");
  std::string destination = InputLine("Destination for file (drive and path):");
  return RunSessionCommand("/C COPY " + path + " " + destination);
}

// From the estimate on: the time left checked, the protocol asked, the program run, the
// counters kept and the minutes taken. A file of the areas counts once its program has
// run (the node cannot tell whether it arrived); a file the node made counts only when
// reported sent.
TransferOutcome SendFound(const std::string& name, const FoundFile& found, bool count_always,
                          std::string& command_line) {
  int64_t minutes = TransferMinutes(found.size, SpeedFactor);
  if (minutes > CurrentUser.TimeLeft) {
    SendText(GetPrompt(kDownloadNoTimePrompt) + "\r\n");
    return TransferOutcome::kNotStarted;
  }
  ProtocolChoice protocol = ChooseProtocol(command_line);
  if (protocol.Name.empty()) return TransferOutcome::kNotStarted;
  protocol.Name = TrimRight(protocol.Name);
  Announce(name, protocol, found.size, minutes);

  int start = MinuteOfDay();
  if (!LocalSession) ComDrainOutput();
  SaveUser();
  bool sent = TransferReported(RunSend(protocol.Prefix, found.path));
  RestoreScreenAfterTransfer(CurrentUser.Downloads);

  if (sent || count_always) {
    LogLine("Download of " + found.path + " at " + TimeStr() + " completed");
    ++CurrentUser.Downloads;
    CurrentUser.DownloadKB += double(found.size) / 1024.0;
  } else {
    LogLine("Download of " + found.path + " at " + TimeStr() + " not completed");
  }
  CurrentUser.TimeLeft = int16_t(CurrentUser.TimeLeft - MinutesBetween(start, MinuteOfDay()));
  SaveUser();
  SendLine("");
  if (sent || count_always) SendText(GetPrompt(kDownloadFinishedPrompt) + "\r\n");
  return sent ? TransferOutcome::kDone : TransferOutcome::kFailed;
}

bool FastEnough() {
  if (NodeConfig.MinTransferSpeed / 300 <= SpeedFactor) return true;
  ShowTextFile("BFX.TXT");
  return false;
}

}  // namespace

void DownloadFile(std::string& argument, std::string& command_line) {
  if (!FastEnough()) return;
  std::string name = FileNameToSend(argument, command_line);
  FoundFile found;
  if (name.empty() || !FindInDownloadAreas(name, found)) {
    SendText(GetPrompt(kDownloadNotFoundPrompt) + "\r\n");
    return;
  }
  SendFound(name, found, true, command_line);
}

TransferOutcome SendNodeFile(const std::string& dos_path, const std::string& shown_name, std::string& command_line) {
  if (!FastEnough()) return TransferOutcome::kNotStarted;
  FoundFile found;
  found.path = dos_path;
  if (!ReadableFileSize(dos_path, found.size)) return TransferOutcome::kNotStarted;
  return SendFound(shown_name, found, false, command_line);
}

}  // namespace zun
