// Replies from a reply packet posted: every reply checked first (the base, the caller's
// rights, the base's privacy rule, the length), then those not posted before written,
// each as the caller's own message with its text cleaned as every caller's text is.
#include <algorithm>
#include <string>

#include "node/node.h"
#include "offline/offline_internal.h"
#include "pc/dosfs.h"
#include "shared/caller_text.h"
#include "shared/text.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

struct Checked {
  const RepMessage* reply = nullptr;
  MessageHeader header;
  std::vector<std::string> lines;
  std::string base_name;
  uint64_t digest = 0;
};

const PacketBase* FindBase(const std::vector<PacketBase>& bases, int32_t number) {
  for (const PacketBase& base : bases)
    if (base.Number == number) return &base;
  return nullptr;
}

std::string Addressee(const std::string& written) {
  std::string to = Cut(UpperStr(TrimBlanks(CleanCallerText(written))), kHeaderNameWidth);
  if (to.empty()) return "ALL";
  if (to == "SYSOP" && NodeConfig.SysopAlias) return Cut(UpperStr(NodeConfig.SysopName), kHeaderNameWidth);
  return to;
}

bool Check(const RepMessage& reply, int n, const std::vector<PacketBase>& bases, Checked& out, std::string& error) {
  std::string which = "Reply " + std::to_string(n);
  const PacketBase* base = FindBase(bases, reply.Base);
  if (!base) {
    error = which + " is for conference " + std::to_string(reply.Base) + ", where you may not post.";
    return false;
  }
  bool answer = reply.ReplyTo > 0;
  if (CurrentUser.SecLevel < (answer ? NodeConfig.ReplyLevel : NodeConfig.SendLevel)) {
    error = which + ": your access is too low to " + (answer ? "reply to" : "send") + " messages.";
    return false;
  }
  if (reply.Lines.size() > size_t(kMessageLineCount)) {
    error = which + " is longer than " + std::to_string(kMessageLineCount) + " lines.";
    return false;
  }
  MessageHeader& h = out.header;
  h.To = Addressee(reply.To);
  h.Subject = Cut(TrimRight(CleanCallerText(reply.Subject)), kHeaderNameWidth);
  if (h.Subject.empty()) {
    error = which + " has no subject.";
    return false;
  }
  std::string text = BaseText(reply.Base);
  bool private_only = HasSwitch("/E" + text) && CurrentUser.SecLevel < NodeConfig.SysopLevel;
  bool is_private = private_only || (reply.Private && h.To != "ALL");
  if (is_private && h.To == "ALL") {
    error = which + ": messages to ALL may not be sent in the private-only base " + base->Name + ".";
    return false;
  }
  h.Status = is_private ? kStatusPrivate : kStatusPublic;
  h.From = DosFileExists("ANA." + text) ? "ANONYMOUS" : Cut(TrimRight(CurrentUser.Name), kHeaderNameWidth);
  h.ReplyTo = reply.ReplyTo;
  h.SenderRecord = int16_t(UserNumber);
  for (const std::string& line : reply.Lines) out.lines.push_back(Cut(CleanCallerText(line), kMessageLineWidth));
  out.reply = &reply;
  out.base_name = base->Name;
  out.digest = RepMessageDigest(reply);
  return true;
}

}  // namespace

bool PostReplies(const std::vector<RepMessage>& replies, const std::vector<PacketBase>& bases,
                 QwkCallerSettings& choices, PostResult& result, std::string& error) {
  result = PostResult{};
  std::vector<Checked> checked(replies.size());
  for (size_t k = 0; k < replies.size(); ++k)
    if (!Check(replies[k], int(k) + 1, bases, checked[k], error)) return false;

  for (Checked& c : checked) {
    bool seen = std::find(choices.Posted.begin(), choices.Posted.end(), c.digest) != choices.Posted.end();
    if (seen) {
      ++result.repeated;
      continue;
    }
    c.header.Date = DateStr();
    c.header.Time = Cut(TimeStr(), kHeaderDateWidth);
    if (!PostMessage(c.reply->Base, c.header, c.lines)) {
      error = "The message base " + c.base_name + " cannot be written: " + std::to_string(result.posted) +
              " replies were posted, the rest were not (upload the packet again later).";
      return false;
    }
    choices.Posted.push_back(c.digest);
    ++result.posted;
    LogLine("Message sent in base " + c.base_name + ", #" + std::to_string(c.header.Number) + ", " +
            std::to_string(c.lines.size()) + " Lines.");
  }
  return true;
}

}  // namespace zun
