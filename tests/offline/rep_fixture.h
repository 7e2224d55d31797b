// Reply packets made for the tests: BBSID.MSG as an offline reader writes it (the BBS
// id block, then each reply's header and its text blocks), zipped or not.
#pragma once
#include <string>
#include <vector>

#include "offline/offline.h"

namespace zun {

struct TestReply {
  std::string conference = "0";  // the header's number field, as the reader writes it
  std::string to = "MARY SMITH", subject = "Re: hello";
  char status = ' ';
  std::string reply_to;
  std::string text = "A line\xE3" "another line\xE3";
  std::string blocks;  // "" for the right count
};

inline std::string RepBlocks(const std::string& bbs_id, const std::vector<TestReply>& replies) {
  std::string msg = bbs_id;
  msg.resize(kQwkBlockSize, ' ');
  for (const TestReply& r : replies) {
    std::string text = r.text;
    text.resize((text.size() + kQwkBlockSize - 1) / kQwkBlockSize * kQwkBlockSize, ' ');
    QwkHeader h;
    h.Status = r.status;
    h.Number = r.conference;
    h.Date = "01-02-27";
    h.Time = "21:00";
    h.To = r.to;
    h.From = "SOMEONE ELSE";
    h.Subject = r.subject;
    h.ReplyTo = r.reply_to;
    h.Blocks = r.blocks.empty() ? std::to_string(1 + text.size() / kQwkBlockSize) : r.blocks;
    uint8_t header[kQwkBlockSize];
    PackQwkHeader(h, header);
    msg.append(reinterpret_cast<const char*>(header), sizeof header);
    msg += text;
  }
  return msg;
}

}  // namespace zun
