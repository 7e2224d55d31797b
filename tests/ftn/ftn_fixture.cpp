#include "ftn_fixture.h"

#include <zip.h>

#include <fstream>
#include <sstream>

#include "shared/board_settings.h"
#include "support/message_files.h"

namespace zun {

const char* const kBoardIni =
    "[board]\nname = Test Board\n"
    "[ftn]\naddresses = 21:1/999 2:5020/999\norigin = The test board\nnetmail_base = 2\nbad_base = 3\n"
    "[uplink hub]\naddress = 21:1/100\nhost = 127.0.0.1:24554\nsession_password = sesame\npacket_password = PKT\n"
    "[uplink other]\naddress = 21:1/200\npacket_password = PKT\n"
    "[area FSX_GEN]\nbase = 1\nuplinks = hub other\n"
    "[area LOCAL_ONLY]\nbase = 4\nuplinks = hub\n";

void FtnTest::SetUp() {
  ASSERT_TRUE(board.ready());
  for (const char* n : {"1", "2", "3", "4"}) WriteEmptyBase(board, n, std::string("Base ") + n + "\r\n");
  Configure(kBoardIni);
}

void FtnTest::Configure(const std::string& ini) {
  Settings settings;
  std::string error;
  ASSERT_TRUE(ParseSettings(ini, "BOARD.INI", settings, error)) << error;
  ASSERT_TRUE(ReadFtnConfig(settings, config, error)) << error;
}

PackedMessage FtnTest::Echo(const std::string& area, const std::string& msgid, const std::string& text,
                            const std::string& extra_kludges) {
  PackedMessage m;
  m.orig_net = 1;
  m.orig_node = 100;
  m.dest_net = 1;
  m.dest_node = 999;
  m.date_time = "02 Jan 27  21:00:00";
  m.to = "All";
  m.from = "Hub Sysop";
  m.subject = "Subject " + msgid;
  m.text = "AREA:" + area + "\r" + (msgid.empty() ? "" : "\x01MSGID: 21:1/100 " + msgid + "\r") + extra_kludges +
           text + "\r--- hub\r * Origin: The hub (21:1/100)\rSEEN-BY: 1/100\r\x01PATH: 1/100\r";
  return m;
}

std::string FtnTest::PacketFrom(const std::string& from, const std::vector<PackedMessage>& messages,
                                const std::string& password) const {
  Packet p;
  ParseFtnAddress(from, p.header.orig);
  ParseFtnAddress("21:1/999", p.header.dest);
  p.header.password = password;
  p.messages = messages;
  return WritePacket(p);
}

void FtnTest::Inbound(const std::string& name, const std::string& bytes) const {
  board.Write(config.inbound + "/" + name, bytes);
}

std::vector<StoredMessage> FtnTest::Base(int32_t base) const {
  std::vector<StoredMessage> out;
  ReadBaseDescriptor(base);
  OpenBase(base);
  for (int32_t m = PackOffset + 1; m <= HighestMessage(); ++m) {
    ReadMessage(m);
    out.push_back({CurrentHeader, {MessageLines.begin() + 1, MessageLines.begin() + 1 + CurrentLineCount}});
  }
  CloseBase();
  return out;
}

void FtnTest::Post(int32_t base, const std::string& from, const std::string& to, const std::string& subject,
                   const std::vector<std::string>& lines, uint8_t status, int32_t reply_to) {
  ReadBaseDescriptor(base);
  OpenBase(base);
  CurrentHeader = MessageHeader{};
  CurrentHeader.From = from;
  CurrentHeader.To = to;
  CurrentHeader.Subject = subject;
  CurrentHeader.Status = status;
  CurrentHeader.Date = "01-02-27";
  CurrentHeader.Time = "21:30:00";
  CurrentHeader.ReplyTo = reply_to;
  for (size_t k = 0; k < lines.size(); ++k) MessageLines[k + 1] = lines[k];
  ASSERT_TRUE(AppendMessage(int(lines.size())));
  CloseBase();
}

std::vector<Packet> FtnTest::Sent(const std::string& uplink) const {
  std::vector<Packet> out;
  FtnAddress a;
  for (const FtnUplink& u : config.uplinks)
    if (u.name == uplink) a = u.address;
  std::ifstream flo(board.path() + "/" + FlowFileBase(config, a) + ".flo");
  std::string line;
  while (std::getline(flo, line)) {
    std::string path = line.substr(1);
    int err = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &err);
    EXPECT_NE(zip, nullptr) << path;
    if (!zip) continue;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
      zip_stat_t st;
      zip_stat_index(zip, zip_uint64_t(i), 0, &st);
      zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(i), 0);
      std::string bytes(size_t(st.size), '\0');
      zip_fread(f, bytes.data(), st.size);
      zip_fclose(f);
      Packet p;
      std::string error;
      EXPECT_TRUE(ReadPacket(bytes, p, error)) << error;
      out.push_back(p);
    }
    zip_discard(zip);
  }
  return out;
}

}  // namespace zun
