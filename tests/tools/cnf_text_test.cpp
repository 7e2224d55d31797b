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
    ASSERT_TRUE(BuildConfigText(text, rebuilt, &error, false)) << error;
    ASSERT_EQ(std::memcmp(original, rebuilt, kNodeConfigSize), 0) << "round " << round;
  }
}

TEST(CnfText, EveryFieldHasItsCommentOnceAboveIt) {
  uint8_t rec[kNodeConfigSize] = {};
  std::string dump = DumpConfigText(rec, true);
  for (const ConfigField& f : ConfigFields()) {
    if (f.kind == ConfigKind::kUnused) continue;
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
                              rec, &error, false))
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

TEST(CnfText, ValuesAFieldCannotWorkWithAreRefusedWithTheRule) {
  const struct {
    const char* line;
    const char* message;  // empty: accepted
  } cases[] = {
      {"EventTime[1] = \"banana\"", "EventTime[1] must be HH:MM:SS"},
      {"EventTime[1] = \"2:00:00\"", "EventTime[1] must be HH:MM:SS"},
      {"EventTime[2] = \"24:00:00\"", "must be HH:MM:SS"},
      {"EventTime[2] = \"23:59:60\"", "must be HH:MM:SS"},
      {"EventTime[3] = \"23:59:59\"", ""},
      {"EventTime[3] = \"\"", ""},
      {"BlankAfter = -5", "BlankAfter must be 0 or more seconds"},
      {"BlankAfter = 0", ""},
      {"ChatStart = \"8:00\"", "ChatStart must be HH:MM"},
      {"AlarmEnd = \"\"", "AlarmEnd must be HH:MM"},
      {"ChatEnd = \"23:59\"", ""},
      {"ComPort = 0", "ComPort must be from 1 to 4"},
      {"ComPort = 4", ""},
      {"TextColour = 16", "a colour from 0 to 15"},
      {"StatusBackground = 8", "a colour from 0 to 7"},
      {"SysopAlias = 2", "SysopAlias must be 0 or 1"},
      {"ModemSpeed = 2000", "must be a port speed"},
      {"ModemSpeed = 2400", ""},
      {"SysopLevel = -1", "a security level"},
      {"LoginStep[4] = \"Z\"", "LoginStep[4] must be one of the step letters"},
      {"LoginStep[4] = \"M\"", ""},
      {"LoginStepWhen[4] = \"Q\"", "must be N, Y or X"},
      {"PagePause = -1", "0 or more milliseconds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    uint8_t rec[kNodeConfigSize] = {};
    std::string error;
    bool built = BuildConfigText(c.line, rec, &error);
    if (!*c.message) {
      EXPECT_TRUE(built) << error;
      continue;
    }
    EXPECT_FALSE(built);
    EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(std::string(rec, rec + kNodeConfigSize), std::string(kNodeConfigSize, '\0'));
  }
}

TEST(CnfText, GetGivesOneElementAsTheNodeReadsIt) {
  uint8_t rec[kNodeConfigSize] = {};
  std::string error, value;
  ASSERT_TRUE(BuildConfigText("SystemName = \"The \\\"Den\\\"\"\nEventTime[2] = \"02:00:00\"\nBlankAfter = 120\n",
                              rec, &error))
      << error;
  ASSERT_TRUE(GetConfigValue(rec, "SystemName", &value, &error)) << error;
  EXPECT_EQ(value, "The \"Den\"");
  ASSERT_TRUE(GetConfigValue(rec, "EventTime[2]", &value, &error)) << error;
  EXPECT_EQ(value, "02:00:00");
  ASSERT_TRUE(GetConfigValue(rec, "BlankAfter", &value, &error)) << error;
  EXPECT_EQ(value, "120");
  EXPECT_FALSE(GetConfigValue(rec, "EventTime", &value, &error));
  EXPECT_NE(error.find("EventTime needs an index"), std::string::npos);
  EXPECT_FALSE(GetConfigValue(rec, "EventTime[11]", &value, &error));
  EXPECT_FALSE(GetConfigValue(rec, "Bogus", &value, &error));
  EXPECT_NE(error.find("unknown field Bogus"), std::string::npos);
}

}  // namespace
}  // namespace zun
