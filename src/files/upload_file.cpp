// Menu code 4, and the message editor's upload: a file received into the
// UploadDirectory by the protocol program behind <prefix>R.BAT (at the console: copied
// there with COPY), then described in a file list.
#include <string>

#include "external/external.h"
#include "files/files_internal.h"
#include "node/node.h"
#include "pc/crt.h"
#include "serial/serial.h"
#include "shared/caller_text.h"
#include "shared/text.h"
#include "term/prompt_numbers.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {

std::string UploadMarker;

namespace {

constexpr size_t kTypedNameMax = 13;
constexpr size_t kDescriptionMax = 49;

constexpr const char* kMessageMarker = "MESSAGE";
constexpr const char* kMessageArgument = "UPLOAD MESSAGE";

struct Upload {
  bool message_mode = false;
  std::string name;
  std::string description;
  std::string list;  // the list's number as typed
};

std::string UploadPath(const std::string& name) { return NodeConfig.UploadDirectory + "\\" + name; }

// A file of that name already in a download area stops everyone but the sysop;
// one already waiting in the UploadDirectory stops the sysop too, since the upload
// would replace it (and its presence would pass a failed upload for a received one).
bool NameIsFree(const std::string& name) {
  bool in_area = false;
  for (const std::string& directory : NodeConfig.DownloadDirectory)
    if (!directory.empty() && DosFileExists(directory + "\\" + name)) in_area = true;
  bool waiting = DosFileExists(UploadPath(name));
  if (!in_area && !waiting) return true;
  SendText(GetPrompt(kUploadExistsPrompt) + "\r\n");
  if (waiting || CurrentUser.SecLevel != NodeConfig.SysopLevel) return false;
  SendLine("Sysop Overwritting Priviliges Engaged");
  return true;
}

// The name, the description and the list, each checked before the transfer.
bool AskFileUpload(Upload& upload) {
  if (NodeConfig.MinTransferSpeed / 300 > SpeedFactor) {
    ShowTextFile("BFX.TXT");
    return false;
  }
  SendLine("");
  upload.name = Cut(UpperStr(InputLine(GetPrompt(kUploadWhichFilePrompt))), kTypedNameMax);
  if (upload.name.empty()) return false;
  std::string refusal = FileNameRefusal(upload.name);
  if (!refusal.empty()) {
    SendLine(refusal);
    return false;
  }
  if (!NameIsFree(upload.name)) return false;

  SendLine("");
  SendText(GetPrompt(kUploadDescribePrompt) + "\r\n");
  // Shown to every caller who lists the files.
  upload.description = Cut(CleanCallerText(InputLine("(49 Chars max):             ")), kDescriptionMax);
  if (upload.description.empty()) return false;

  ShowTextFile("FILE.MEN");
  SendLine("");
  upload.list = InputLine(GetPrompt(kUploadWhichListPrompt));
  if (upload.list.empty() || !AllDigits(upload.list)) return false;
  if (!ListOpensForAppend(TextPath("FILE." + upload.list))) {
    SendLine("Invalid file directory name.");
    return false;
  }
  return true;
}

void Announce(const Upload& upload, const ProtocolChoice& protocol) {
  if (!upload.message_mode) {
    SendLine("");
    SendTransferInfo("Filename: ", upload.name);
    SendTransferInfo("Protocol: ", TrimRight(protocol.Name));
  }
  SendLine("");
  if (upload.message_mode) {
    SendText(GetPrompt(kUploadAnnounceMessagePrompt) + " " + protocol.Prefix + " " + GetPrompt(kTransferAnnounceEndPrompt) +
             "\r\n");
  } else {
    SendText(GetPrompt(kUploadAnnounceFilePrompt) + " " + upload.name + " via " + protocol.Prefix + " " +
             GetPrompt(kTransferAnnounceEndPrompt) + "\r\n");
  }
}

CommandComResult RunReceive(const std::string& prefix, const std::string& path) {
  if (!LocalSession)
    return RunTransferProgram("/C " + prefix + "R.BAT " + std::to_string(NodeConfig.ComPort) + " " + SpeedText +
                              " " + path);
  SendText("\r\n");
  std::string source = InputLine(GetPrompt(kUploadSourcePrompt));
  // Without a source COPY would copy the destination onto itself: nothing arrives.
  if (source.empty()) return CommandComResult{2, 0};
  return RunSessionCommand("/C COPY " + source + " " + path);
}

// What follows the protocol program: the file checked, described in the list, counted.
void TakeUpload(const Upload& upload, std::string& argument) {
  std::string path = UploadPath(upload.name);
  int64_t size = 0;
  bool there = ReadableFileSize(path, size);
  // An empty file is what a transfer the disk refused leaves behind, never an upload.
  if (!there || size == 0) {
    if (there) DosDelete(path);
    LogLine("Upload Aborted.");
    SendLine(GetPrompt(kUploadFailedPrompt));
    argument = "ABORTED";
    return;
  }
  if (!upload.message_mode) {
    std::string line = UploadListLine(upload.name, size, DateStr(), upload.description);
    if (!AppendListLine(TextPath("FILE." + upload.list), line)) {
      // The list (checked before the transfer) no longer takes a line: the disk is full.
      // A file no list names would only wait in the UploadDirectory for nobody.
      DosDelete(path);
      EndCallOnWriteFault("Your upload " + upload.name);
    }
    ++CurrentUser.Uploads;
    CurrentUser.UploadKB += double(size) / 1024.0;
  }
  SendLine("");
  SendText(GetPrompt(kUploadReceivedPrompt) + "\r\n");
  LogLine("Upload of " + upload.name + " completed.");
}

}  // namespace

void UploadFile(std::string& argument, std::string& command_line) {
  Upload upload;
  if (UploadMarker != kMessageMarker && !AskFileUpload(upload)) return;

  UploadMarker = "NO MESSAGE";
  if (argument == kMessageArgument) {
    upload.message_mode = true;
    upload.name = "MESS" + NodeSuffix + ".TMP";
    UploadMarker = kMessageMarker;
    // A text left by an earlier upload that was never read must not pass for this one.
    DosDelete(UploadPath(upload.name));
  }
  if (upload.name.empty()) return;

  ProtocolChoice protocol = ChooseProtocol(command_line);
  CrtWriteLine("MT1 = " + protocol.Name);
  if (protocol.Name.empty()) return;
  Announce(upload, protocol);

  if (!MarkUploadInProgress(UploadPath(upload.name), upload.name, upload.list)) {
    // Not even the mark fits: the file would not either.
    SendLine("The board's disk is full: no upload can be taken now.");
    LogLine("Upload refused: the disk is full");
    argument = "ABORTED";
    return;
  }
  if (!LocalSession) ComDrainOutput();
  RunReceive(protocol.Prefix, UploadPath(upload.name));
  RestoreScreenAfterTransfer(CurrentUser.Uploads);
  TakeUpload(upload, argument);
  UploadFinished();
}

TransferOutcome ReceiveNodeFile(const std::string& dos_path, const std::string& shown_name, std::string& command_line) {
  if (NodeConfig.MinTransferSpeed / 300 > SpeedFactor) {
    ShowTextFile("BFX.TXT");
    return TransferOutcome::kNotStarted;
  }
  // Whatever is there from before must not pass for what this transfer brings.
  DosDelete(dos_path);
  ProtocolChoice protocol = ChooseProtocol(command_line);
  CrtWriteLine("MT1 = " + protocol.Name);
  if (protocol.Name.empty()) return TransferOutcome::kNotStarted;
  Upload upload;
  upload.name = shown_name;
  Announce(upload, protocol);

  if (!LocalSession) ComDrainOutput();
  CommandComResult result = RunReceive(protocol.Prefix, dos_path);
  RestoreScreenAfterTransfer(CurrentUser.Uploads);
  int64_t size = 0;
  if (!TransferReported(result) || !ReadableFileSize(dos_path, size)) {
    // A transfer cut off part way leaves nothing behind to be taken later.
    DosDelete(dos_path);
    LogLine("Upload Aborted.");
    SendLine(GetPrompt(kUploadFailedPrompt));
    return TransferOutcome::kFailed;
  }
  SendLine("");
  SendText(GetPrompt(kUploadReceivedPrompt) + "\r\n");
  LogLine("Upload of " + shown_name + " completed.");
  return TransferOutcome::kDone;
}

std::string MessageUploadPath() { return UploadPath("MESS" + NodeSuffix + ".TMP"); }

bool UploadMessage() {
  std::string argument = kMessageArgument;
  std::string command_line;
  UploadMarker = kMessageMarker;
  UploadFile(argument, command_line);
  UploadMarker.clear();
  return argument != "ABORTED" && DosFileExists(MessageUploadPath());
}

}  // namespace zun
