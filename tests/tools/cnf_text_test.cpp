#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "node/node_config.h"
#include "node/config_fields.h"
#include "tools/cnf_comments.h"
#include "tools/cnf_text.h"

namespace zun {
namespace {

TEST(CnfText, AnyRecordDumpsAndRebuildsByteForByteWithOrWithoutComments) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    uint8_t original[kNodeConfigSize];
    for (uint8_t& b : original) b = uint8_t(rng());
    if (round == 0) std::memset(original, 0, sizeof original);
    std::string text = DumpConfigText(original, round % 2 == 0);
    uint8_t rebuilt[kNodeConfigSize];
    std::memset(rebuilt, 0, sizeof rebuilt);
    std::string error;
    ASSERT_TRUE(BuildConfigText(text, rebuilt, &error)) << error;
    ASSERT_EQ(std::memcmp(original, rebuilt, kNodeConfigSize), 0) << "round " << round;
  }
}

TEST(CnfText, EveryFieldHasItsCommentOnceAboveIt) {
  uint8_t rec[kNodeConfigSize] = {};
  std::string dump = DumpConfigText(rec, true);
  for (const ConfigField& f : ConfigFields()) {
    if (f.kind == ConfigKind::Unused) continue;
    SCOPED_TRACE(f.name);
    std::string comment = ConfigFieldComment(f.name);
    ASSERT_FALSE(comment.empty());
    std::string first = std::string(f.name) + (f.count > 1 ? "[1]" : "") + " = ";
    EXPECT_NE(dump.find("# " + comment + "\n" + first), std::string::npos);
    EXPECT_EQ(dump.find("# " + comment + "\n"), dump.rfind("# " + comment + "\n"));
  }
  EXPECT_EQ(DumpConfigText(rec).find('#'), std::string::npos);
}

TEST(CnfText, FieldsByNameAndArraysCountedFromOne) {
  uint8_t rec[kNodeConfigSize] = {};
  std::string error;
  ASSERT_TRUE(BuildConfigText("# comment\n\nSystemName = \"A \\\"B\\\" \\x01\"\n"
                              "EventTime[10] = \"02:00:30\"\nModemSpeed = -2\nComPort = 255\n"
                              "ModemInit1 = ATZ\n",
                              rec, &error))
      << error;
  NodeConfigRecord c = UnpackConfig(rec);
  EXPECT_EQ(c.SystemName, "A \"B\" \x01");
  EXPECT_EQ(c.EventTime[9], "02:00:30");
  EXPECT_EQ(c.ModemSpeed, -2);
  EXPECT_EQ(c.ComPort, 255);
  EXPECT_EQ(c.ModemInit1, "ATZ");
  EXPECT_NE(DumpConfigText(rec).find("EventTime[10] = \"02:00:30\"\n"), std::string::npos);
}

TEST(CnfText, ASetTextClearsWhatALongerOldTextLeftAndAFullLengthTakesAnEmptyRest) {
  uint8_t rec[kNodeConfigSize] = {};
  std::string error;
  ASSERT_TRUE(BuildConfigText("SystemName = \"A LONG OLD BOARD NAME\"\n", rec, &error)) << error;
  ASSERT_TRUE(BuildConfigText("SystemName = \"NEW\"\n", rec, &error)) << error;
  std::string dump = DumpConfigText(rec);
  EXPECT_NE(dump.find("SystemName = \"NEW\"\n"), std::string::npos);
  EXPECT_EQ(dump.find("SystemName.rest"), std::string::npos) << dump;

  // A length at the field's size leaves no bytes behind it: an empty .rest is right.
  ASSERT_TRUE(BuildConfigText("SysopName.length = 255\nSysopName.rest = \n", rec, &error)) << error;
  EXPECT_NE(DumpConfigText(rec).find("SysopName.length = 255\n"), std::string::npos);
}

TEST(CnfText, ErrorsNameTheLineAndWriteNothing) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"Nonsense = 1", "line 1: unknown field Nonsense"},
      {"\nModemSpeed = fast", "line 2: expected a number"},
      {"ModemSpeed = 40000", "line 1: expected a number"},
      {"ComPort = 256", "line 1: expected a number from 0 to 255"},
      {"EventTime[11] = \"x\"", "line 1: index out of range"},
      {"EventTime = \"x\"", "line 1: EventTime needs an index"},
      {"SystemName[1] = \"x\"", "line 1: SystemName has no index"},
      {"AlarmStart = \"123456789\"", "line 1: text longer than 8 characters"},
      {"SystemName", "line 1: expected Field = value"},
      {"Unused128 = 00 01", "line 1: expected 12 hex bytes"},
  };
  for (const auto& c : cases) {
    uint8_t rec[kNodeConfigSize] = {};
    rec[0] = 3;  // must survive a failed build
    std::string error;
    EXPECT_FALSE(BuildConfigText(std::string("SysopName = \"X\"\n") + c.text, rec, &error)) << c.text;
    // The leading good line shifts the numbers by one.
    std::string expected = c.message;
    expected.replace(5, 1, std::to_string(std::stoi(expected.substr(5, 1)) + 1));
    EXPECT_NE(error.find(expected), std::string::npos) << error;
    EXPECT_EQ(rec[0], 3);
    EXPECT_EQ(rec[31], 0);
  }
}

}  // namespace
}  // namespace zun
