// Interoperability with a tosser that is not ours: Debian's crashmail as the hub
// 21:1/100 with the area FSX_GEN in *.msg files. It tosses what our scan sent, and we
// toss what its scan of messages entered in its area sent us.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "ftn_fixture.h"
#include "shared/bytes.h"

namespace zun {
namespace {

namespace fs = std::filesystem;

class CrashmailTest : public FtnTest {
 protected:
  void SetUp() override {
    FtnTest::SetUp();
    if (std::system("command -v crashmail > /dev/null") != 0) GTEST_SKIP() << "crashmail is not installed";
    cm = board.path() + "/cm";
    for (const char* d : {"in", "out", "tmp", "pkt", "netmail", "bad", "fsx_gen"}) fs::create_directories(cm + "/" + d);
    std::ofstream(cm + "/crashmail.prefs")
        << "SYSOP \"Crash Sysop\"\nLOGFILE \"" << cm << "/crashmail.log\"\nLOGLEVEL 5\n"
        << "DUPEFILE \"" << cm << "/dupes\" 200\nDUPEMODE BAD\nDEFAULTZONE 21\n"
        << "INBOUND \"" << cm << "/in\"\nOUTBOUND \"" << cm << "/out\"\nTEMPDIR \"" << cm << "/tmp\"\n"
        << "CREATEPKTDIR \"" << cm << "/tmp\"\nPACKETDIR \"" << cm << "/pkt\"\n"
        << "STATSFILE \"" << cm << "/stats\"\n"
        << "PACKER \"ZIP\" \"/usr/bin/zip -q -j %a %f\" \"/usr/bin/unzip -q -j %a\" \"PK\"\n"
        << "AKA 21:1/100.0\nDOMAIN \"fidonet\"\n"
        << "NODE 21:1/999.0 \"ZIP\" \"PKT\" PACKNETMAIL\n"
        << "NETMAIL \"NETMAIL\" 21:1/100.0 MSG \"" << cm << "/netmail\"\n"
        << "AREA \"BAD\" 21:1/100.0 MSG \"" << cm << "/bad\"\n"
        << "AREA \"FSX_GEN\" 21:1/100.0 MSG \"" << cm << "/fsx_gen\"\nEXPORT 21:1/999.0\n";
  }
  int Crashmail(const std::string& command) const {
    return std::system(("crashmail SETTINGS '" + cm + "/crashmail.prefs' " + command + " > /dev/null 2>&1").c_str());
  }
  // The texts of crashmail's stored messages of an area (the *.msg body after the
  // 190-byte header).
  std::vector<std::string> AreaTexts(const std::string& area) const {
    std::vector<std::string> texts;
    for (const fs::directory_entry& e : fs::directory_iterator(cm + "/" + area)) {
      if (e.path().extension() != ".msg") continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (bytes.size() > 190) texts.push_back(bytes.substr(190));
    }
    return texts;
  }
  std::string cm;
};

TEST_F(CrashmailTest, CrashmailTossesEveryMessageOurScanSent) {
  for (int k = 1; k <= 40; ++k) Post(1, "JOHN CALLER", "ALL", "To crashmail " + std::to_string(k), {"Our text " + std::to_string(k) + " \xC9\xCD\xBB"});
  ScanFigures f;
  ASSERT_TRUE(Scan(config, f));
  std::ifstream flo(board.path() + "/" + FlowFileBase(config, config.uplinks[0].address) + ".flo");
  std::string line;
  while (std::getline(flo, line)) fs::copy_file(line.substr(1), cm + "/in/" + fs::path(line.substr(1)).filename().string());
  ASSERT_EQ(Crashmail("TOSS"), 0);
  std::set<int> found;
  for (const std::string& text : AreaTexts("fsx_gen")) {
    for (int k = 1; k <= 40; ++k)
      if (text.find("Our text " + std::to_string(k) + " \xC9\xCD\xBB\r") != std::string::npos) found.insert(k);
    EXPECT_NE(text.find(" * Origin: The test board (21:1/999)"), std::string::npos);
  }
  EXPECT_EQ(found.size(), 40u);
  EXPECT_TRUE(AreaTexts("bad").empty());
}

TEST_F(CrashmailTest, WeTossWhatCrashmailScannedOutOfItsArea) {
  // Messages entered in crashmail's area as an editor leaves them: local, not sent.
  // Message 1 of a *.msg area holds its highwater mark and is never sent.
  auto write_msg = [&](int n, const std::string& subject, const std::string& text) {
    uint8_t h[190] = {};
    std::string from = "Crash User", to = "All";
    std::copy(from.begin(), from.end(), h);
    std::copy(to.begin(), to.end(), h + 36);
    std::copy(subject.begin(), subject.end(), h + 72);
    std::string date = "02 Jan 27  12:00:00";
    std::copy(date.begin(), date.end(), h + 144);
    PutU16(h + 168, 100);  // orig node
    PutU16(h + 172, 1);    // orig net
    PutU16(h + 186, 0x0100);  // local
    std::ofstream out(cm + "/fsx_gen/" + std::to_string(n) + ".msg", std::ios::binary);
    out.write(reinterpret_cast<char*>(h), sizeof h);
    out << text << '\0';
  };
  write_msg(1, "highwater", "");
  for (int k = 2; k <= 31; ++k)
    write_msg(k, "From crashmail " + std::to_string(k),
              "\x01MSGID: 21:1/100 " + std::to_string(0x1000 + k) + "\rCrash text " + std::to_string(k) +
                  " \x82\xC9\r--- CrashMail\r * Origin: The crash hub (21:1/100)\r");
  ASSERT_EQ(Crashmail("SCAN"), 0);
  fs::create_directories(board.path() + "/FTN/INBOUND");
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(cm + "/pkt"))
    if (e.is_regular_file() && e.path().filename() != "cmindex")
      fs::copy_file(e.path(), board.path() + "/FTN/INBOUND/" + e.path().filename().string());
  TossFigures t;
  ASSERT_TRUE(Toss(config, t));
  std::vector<StoredMessage> got = Base(1);
  ASSERT_EQ(got.size(), 30u);
  std::set<std::string> subjects;
  for (const StoredMessage& m : got) {
    subjects.insert(m.header.Subject);
    int k = std::stoi(m.header.Subject.substr(15));
    EXPECT_NE(std::find(m.lines.begin(), m.lines.end(), "Crash text " + std::to_string(k) + " \x82\xC9"), m.lines.end());
    EXPECT_NE(std::find(m.lines.begin(), m.lines.end(), " * Origin: The crash hub (21:1/100)"), m.lines.end());
  }
  EXPECT_EQ(subjects.size(), 30u);
  EXPECT_TRUE(Base(3).empty());
}

}  // namespace
}  // namespace zun
