// Menu codes 40 (the caller's packet sent), 41 (a reply packet taken and posted) and
// 42 (the caller's bases and limits). Packets are made and taken in a folder of the
// node's own, QWK<suffix>, emptied after every transfer.
#include <cstdio>
#include <sstream>
#include <string>

#include "files/files.h"
#include "messages/messages.h"
#include "node/node.h"
#include "nodes/nodes.h"
#include "offline/offline_internal.h"
#include "pc/clock.h"
#include "pc/dosfs.h"
#include "shared/text.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

std::string WorkDirectory() { return "QWK" + NodeSuffix; }
std::string WorkPath(const std::string& name) { return WorkDirectory() + "\\" + name; }

// The settings an offline command needs, each error told to the caller and logged.
struct OfflineSetup {
  std::string bbs_id, board_name;
  QwkBoardSettings board;
  QwkCallerSettings caller;
};

bool LoadSetup(OfflineSetup& setup) {
  std::string error;
  if (ReadIdentity(setup.bbs_id, setup.board_name, error) && ReadQwkBoardSettings(setup.board, error) &&
      ReadQwkCallerSettings(setup.caller, error))
    return true;
  SendLine("");
  SendLine("Offline mail is not available just now: the board's settings need the sysop's attention.");
  LogLine("Offline mail: " + error);
  return false;
}

// A text file of the board for the packet, its macro codes filled in line by line as
// the board shows it; a file with an escape code goes as it is, as it is shown.
std::string TextFileBytes(const std::string& name) {
  if (name.empty()) return "";
  DosFile file = DosOpen(NodeConfig.TextDirectory + "\\" + name, "rb");
  if (!file) return "";
  std::string bytes;
  char chunk[4096];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, got);
  if (bytes.find('\x1b') != std::string::npos) return bytes;
  std::string text;
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find('\n', at);
    end = end == std::string::npos ? bytes.size() : end + 1;
    text += ExpandMacros(bytes.substr(at, end - at));
    at = end;
  }
  return text;
}

PacketFrame MakeFrame(const OfflineSetup& setup) {
  PacketFrame frame;
  frame.BbsId = setup.bbs_id;
  frame.BoardName = setup.board_name.empty() ? NodeConfig.SystemName : setup.board_name;
  frame.SysopName = NodeConfig.SysopName;
  frame.CallerName = TrimRight(CurrentUser.Name);
  DosDateTime now = GetDosDateTime();
  char date[16];
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", now.month, now.day, now.year);
  frame.Date = date;
  frame.Time = FormatTime(now.hour, now.minute, now.second);
  frame.Bases = CallerBases(setup.caller);
  frame.Welcome = TextFileBytes(setup.board.WelcomeFile);
  frame.News = TextFileBytes(setup.board.NewsFile);
  frame.Goodbye = TextFileBytes(setup.board.GoodbyeFile);
  return frame;
}

void ClearWorkFile(const std::string& name) { DosDelete(WorkPath(name)); }

std::string BaseList(const std::vector<PacketBase>& bases, bool chosen_only) {
  std::string list;
  for (const PacketBase& base : bases)
    if (!chosen_only || base.Chosen) list += (list.empty() ? "" : ", ") + std::to_string(base.Number) + " " + base.Name;
  return list.empty() ? "none" : list;
}

}  // namespace

std::vector<PacketBase> CallerBases(const QwkCallerSettings& choices) {
  std::vector<PacketBase> bases;
  for (int32_t number : CallerBaseNumbers()) {
    BaseDescriptor descriptor;
    if (!BaseOpenToCaller(number, descriptor)) continue;
    bool chosen = choices.Bases.empty();
    for (int32_t n : choices.Bases) chosen = chosen || n == number;
    bases.push_back({number, TrimRight(descriptor.Name), chosen});
  }
  return bases;
}

QwkLimits CallerLimits(const QwkBoardSettings& board, const QwkCallerSettings& choices) {
  QwkLimits limits{board.MaxPerBase, board.MaxTotal};
  if (choices.PerBase > 0 && choices.PerBase < limits.PerBase) limits.PerBase = choices.PerBase;
  if (choices.Total > 0 && choices.Total < limits.Total) limits.Total = choices.Total;
  return limits;
}

void DownloadQwkPacket(std::string& command_line) {
  WriteNodeStatus("Offline mail");
  OfflineSetup setup;
  if (!LoadSetup(setup)) return;
  SendLine("");
  SendLine("Packing your new messages...");
  PacketFrame frame = MakeFrame(setup);
  std::vector<BaseWalk> walks;
  int32_t count = 0;
  PacketFiles files = BuildQwkPacket(frame, CallerLimits(setup.board, setup.caller), walks, count);
  if (count == 0) {
    SendLine("There are no new messages in your offline-mail bases.");
    return;
  }
  std::string name = setup.bbs_id + ".QWK";
  std::string error;
  DosMakeDirectory(WorkDirectory());
  if (!WriteZipArchive(WorkPath(name), files, error)) {
    ClearWorkFile(name);
    SendLine("The packet cannot be made just now; nothing was sent.");
    LogLine("Offline mail: " + name + ": " + error);
    return;
  }
  SendLine(std::to_string(count) + " new messages packed into " + name + ".");
  TransferOutcome outcome = SendNodeFile(WorkPath(name), name, command_line);
  ClearWorkFile(name);
  if (outcome != TransferOutcome::kDone) {
    if (outcome == TransferOutcome::kFailed)
      SendLine("The packet was not sent: your messages stay new for the next packet.");
    return;
  }
  for (const BaseWalk& walk : walks)
    if (walk.LastWalked > ReadLastRead(walk.Base)) WriteLastRead(walk.Base, walk.LastWalked);
  LogLine("QWK packet of " + std::to_string(count) + " messages sent.");
}

void UploadRepPacket(std::string& command_line) {
  WriteNodeStatus("Offline mail");
  OfflineSetup setup;
  if (!LoadSetup(setup)) return;
  std::string name = setup.bbs_id + ".REP";
  DosMakeDirectory(WorkDirectory());
  SendLine("");
  SendLine("Send your reply packet, " + name + ".");
  TransferOutcome outcome = ReceiveNodeFile(WorkPath(name), name, command_line);
  if (outcome != TransferOutcome::kDone) {
    if (outcome == TransferOutcome::kFailed) SendLine("No reply packet arrived: nothing was posted.");
    return;
  }
  // A caller who hung up during the transfer posts nothing: the node ends here.
  CheckCarrier();
  PacketFiles files;
  std::string error;
  std::vector<RepMessage> replies;
  bool read = ReadZipArchive(WorkPath(name), size_t(setup.board.MaxReplyKB) * 1024, files, error);
  ClearWorkFile(name);
  if (read) {
    const std::string* msg = FindZipFile(files, setup.bbs_id + ".MSG");
    const std::string* headers = FindZipFile(files, "HEADERS.DAT");
    if (!msg) {
      error = "The packet holds no " + setup.bbs_id + ".MSG: it is not a reply packet for this board.";
      read = false;
    } else {
      read = ReadRepMessages(*msg, headers ? *headers : "", setup.bbs_id, replies, error);
    }
  }
  PostResult result;
  bool posted = read && PostReplies(replies, CallerBases(setup.caller), setup.caller, result, error);
  std::string save_error;
  if (result.posted > 0 && !SavePostedDigests(setup.caller.Posted, save_error))
    LogLine("Offline mail: " + save_error);
  if (!posted) {
    SendLine(error);
    if (result.posted == 0) SendLine("Nothing was posted.");
    LogLine("Reply packet refused: " + error);
    return;
  }
  std::string line = std::to_string(result.posted) + (result.posted == 1 ? " reply" : " replies") + " posted";
  if (result.repeated > 0)
    line += "; " + std::to_string(result.repeated) + " posted before from this packet were not posted again";
  SendLine(line + ".");
  LogLine("Reply packet: " + std::to_string(result.posted) + " posted, " + std::to_string(result.repeated) +
          " already posted.");
}

void ChooseOfflineMail() {
  OfflineSetup setup;
  if (!LoadSetup(setup)) return;
  QwkCallerSettings& choices = setup.caller;
  std::vector<PacketBase> bases = CallerBases(choices);
  SendLine("");
  SendLine("Bases you may read: " + BaseList(bases, false));
  for (;;) {
    SendLine("In your packets: " + BaseList(bases, true));
    std::string answer = UpperStr(TrimRight(InputLine("Base number to add or drop, A for all, Enter when done: ")));
    if (answer.empty()) break;
    if (answer == "A") {
      for (PacketBase& base : bases) base.Chosen = true;
      continue;
    }
    bool ok = false;
    long number = ParseDecimal(answer, &ok);
    bool found = false;
    for (PacketBase& base : bases)
      if (ok && base.Number == number) {
        base.Chosen = !base.Chosen;
        found = true;
      }
    if (!found) SendLine("No base " + answer + " among the bases you may read.");
  }
  QwkLimits limits = CallerLimits(setup.board, choices);
  auto ask_limit = [](const std::string& what, long now, long most) {
    std::string answer = TrimRight(InputLine(what + " (1-" + std::to_string(most) + ", Enter keeps " +
                                             std::to_string(now) + "): "));
    bool ok = false;
    long value = ParseDecimal(answer, &ok);
    if (answer.empty() || !ok || value < 1 || value > most) {
      if (!answer.empty()) SendLine("Kept at " + std::to_string(now) + ".");
      return now;
    }
    return value;
  };
  choices.PerBase = ask_limit("Most messages from one base", limits.PerBase, setup.board.MaxPerBase);
  choices.Total = ask_limit("Most messages in one packet", limits.Total, setup.board.MaxTotal);
  choices.Bases.clear();
  bool all = true;
  for (const PacketBase& base : bases) all = all && base.Chosen;
  // Every base chosen is kept as "all", so bases the caller gains later come too.
  if (!all)
    for (const PacketBase& base : bases)
      if (base.Chosen) choices.Bases.push_back(base.Number);
  if (!all && choices.Bases.empty()) {
    SendLine("No base chosen: your packets would be empty. Your choice was not changed.");
    return;
  }
  std::string error;
  if (!SaveQwkChoices(choices, error)) {
    SendLine("Your choice cannot be saved just now.");
    LogLine("Offline mail: " + error);
    return;
  }
  SendLine("Saved.");
}

}  // namespace zun
