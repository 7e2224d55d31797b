// zunusers on a starter board with callers and private mail: the validation list and
// its word at the next login, a caller deleted with everything of theirs, the purge of
// callers not seen for a while, and what is never deleted.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "messages/message_base.h"
#include "shared/bytes.h"
#include "shared/user_record.h"
#include "support/sample_users.h"
#include "support/test_board.h"

namespace zun {
namespace {

std::string Users(const std::string& dir, const std::string& args, int* code = nullptr) {
  std::string cmd = "cd '" + dir + "' && ZUN_CLOCK=1989-07-30T12:00:00 '" + std::string(ZUN_BIN_DIR) +
                    "/tools/zunusers' " + args + " 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[512];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  int st = pclose(p);
  if (code) *code = WEXITSTATUS(st);
  return out;
}

class ZunUsers : public ::testing::Test {
 protected:
  TestBoard board{"zunusers"};
  void SetUp() override {
    ASSERT_EQ(system(("'" + std::string(ZUN_BIN_DIR) + "/tools/zunnewboard' '" + board.path() + "' >/dev/null").c_str()), 0);
    // Records 2-4 after the sysop's: one waiting for validation (level 10, the starter
    // board's NewUserLevel), one who called lately, one not seen since January.
    std::string users = board.Read("ZUN.USR");
    std::string index = board.Read("Users.Idx");
    const struct { const char* name; int level; const char* last; } callers[] = {
        {"NEW CALLER", 10, "07-29-89"}, {"JOHN DOE", 20, "07-20-89"}, {"OLD TIMER", 20, "01-15-89"}};
    int n = 2;
    for (const auto& c : callers) {
      UserRecord u = SampleCaller();
      u.Name = c.name;
      u.SecLevel = int16_t(c.level);
      u.LastCall = c.last;
      users += PackedUser(u);
      std::string number = std::to_string(n++);
      index += number + std::string(10 - number.size(), ' ') + c.name + "\r\n";
    }
    board.Write("ZUN.USR", users);
    board.Write("Users.Idx", index);
    // Base 0: private mail to JOHN DOE, public mail to him, private mail to another.
    std::string headers;
    const struct { const char* to; uint8_t status; } mail[] = {
        {"JOHN DOE", kStatusPrivate}, {"JOHN DOE", kStatusPublic}, {"OLD TIMER", kStatusPrivate}};
    for (const auto& m : mail) {
      MessageHeader h;
      h.To = m.to;
      h.From = "MARY ROE";
      h.Status = m.status;
      uint8_t bytes[kMessageHeaderSize];
      PackMessageHeader(h, bytes);
      headers.append(reinterpret_cast<char*>(bytes), sizeof bytes);
    }
    board.Write("M0.MES", headers);
    std::string lmr = board.Read("M0.LMR");
    PutI32(reinterpret_cast<uint8_t*>(lmr.data()) + 3 * kLastReadSize, 2);  // JOHN DOE read up to 2
    board.Write("M0.LMR", lmr);
    board.Write("UTEXT/3.MES", "a note for John\r\n");
  }
  MessageHeader Header(int record) {
    std::string mes = board.Read("M0.MES");
    return UnpackMessageHeader(reinterpret_cast<const uint8_t*>(mes.data()) + record * kMessageHeaderSize);
  }
  UserRecord User(int n) { return UnpackUser(reinterpret_cast<const uint8_t*>(board.Read("ZUN.USR").data()) + (n - 1) * kUserRecordSize); }
};

TEST_F(ZunUsers, ValidationListsTheNewAndLeavesThemAWord) {
  std::string pending = Users(board.path(), "pending");
  EXPECT_NE(pending.find("#2     NEW CALLER"), std::string::npos) << pending;
  EXPECT_EQ(pending.find("JOHN DOE"), std::string::npos) << pending;
  int code = 0;
  Users(board.path(), "validate 'New Caller' 99", &code);
  EXPECT_EQ(code, 1);  // the sysop's level is not given this way
  std::string done = Users(board.path(), "validate 'New Caller' 20 'Welcome aboard.'", &code);
  EXPECT_EQ(code, 0) << done;
  EXPECT_EQ(User(2).SecLevel, 20);
  MessageHeader word = Header(3);
  EXPECT_EQ(word.To, "NEW CALLER");
  EXPECT_EQ(word.Status, kStatusPrivate);
  EXPECT_NE(board.Read("M0.TXT").find("Welcome aboard."), std::string::npos);
  EXPECT_NE(Users(board.path(), "pending").find("No new callers wait"), std::string::npos);
}

TEST_F(ZunUsers, DeleteTakesTheCallerAndTheirPrivateMailAndNothingElse) {
  std::string done = Users(board.path(), "delete 'john doe'");
  EXPECT_NE(done.find("deleted JOHN DOE (record 3), 1 private message(s)"), std::string::npos) << done;
  EXPECT_EQ(User(3).Name, "");
  EXPECT_EQ(User(3).Password, "");
  EXPECT_EQ(User(3).Lockout, 1);
  EXPECT_EQ(User(4).Name, "OLD TIMER");
  EXPECT_EQ(board.Read("Users.Idx").find("JOHN DOE"), std::string::npos);
  EXPECT_NE(board.Read("Users.Idx").find("4         OLD TIMER\r\n"), std::string::npos);
  EXPECT_EQ(Header(0).Status, kStatusKilled);
  EXPECT_EQ(Header(1).Status, kStatusPublic);   // public mail stays for all to read
  EXPECT_EQ(Header(2).Status, kStatusPrivate);  // another's private mail stays
  EXPECT_EQ(GetI32(reinterpret_cast<const uint8_t*>(board.Read("M0.LMR").data()) + 3 * kLastReadSize), 0);
  EXPECT_FALSE(board.Exists("UTEXT/3.MES"));
  for (const char* who : {"'JANE NOBODY'", "'#1'", "'#3'"}) {
    int code = 0;
    std::string refused = Users(board.path(), std::string("delete ") + who, &code);
    EXPECT_EQ(code, 1) << who << refused;
  }
  EXPECT_NE(User(1).Name, "");
}

TEST_F(ZunUsers, PurgeDeletesOnlyThoseNotSeenForTheDays) {
  std::string dry = Users(board.path(), "purge 180 --dry-run");
  EXPECT_NE(dry.find("would delete OLD TIMER (record 4), last seen 196 days ago"), std::string::npos) << dry;
  EXPECT_EQ(User(4).Name, "OLD TIMER");
  std::string done = Users(board.path(), "purge 180");
  EXPECT_NE(done.find("1 caller(s) not seen for 180 days deleted"), std::string::npos) << done;
  EXPECT_EQ(User(4).Name, "");
  EXPECT_EQ(User(3).Name, "JOHN DOE");
  EXPECT_EQ(User(2).Name, "NEW CALLER");
  EXPECT_EQ(Header(2).Status, kStatusKilled);
  EXPECT_NE(User(1).Name, "");  // the sysop, whose record says "no calls"
}

// A pack of base 0 cut short after its commit (a kill -9) is finished before the
// caller's mail is killed: finished after, it would copy the old headers back over the kill.
TEST_F(ZunUsers, DeleteFinishesAPackCutShortBeforeItKills) {
  std::string headers;
  for (uint8_t status : {kStatusKilled, kStatusPrivate}) {  // a killed message at the front: the pack drops it
    MessageHeader h;
    h.To = "JOHN DOE";
    h.From = "MARY ROE";
    h.Status = status;
    uint8_t bytes[kMessageHeaderSize];
    PackMessageHeader(h, bytes);
    headers.append(reinterpret_cast<char*>(bytes), sizeof bytes);
  }
  board.Write("M0.MES", headers);
  auto bases = [&](const std::string& args, const std::string& env = "") {
    return system(("cd '" + board.path() + "' && " + env + " '" + std::string(ZUN_BIN_DIR) + "/tools/zunbases' " +
                   args + " >/dev/null 2>&1").c_str());
  };
  int cut = bases("pack 0", "ZUN_PACK_KILL_AT=4");
  ASSERT_TRUE(WIFSIGNALED(cut) || (WIFEXITED(cut) && WEXITSTATUS(cut) == 128 + SIGKILL)) << cut;
  std::string done = Users(board.path(), "delete 'john doe'");
  EXPECT_NE(done.find("1 private message(s)"), std::string::npos) << done;
  ASSERT_EQ(bases("purge 0 --keep 99"), 0);  // anything still pending is settled
  ASSERT_EQ(board.Read("M0.MES").size(), size_t(kMessageHeaderSize));  // the pack dropped the front one
  EXPECT_EQ(Header(0).To, "JOHN DOE");
  EXPECT_EQ(Header(0).Status, kStatusKilled);
}

}  // namespace
}  // namespace zun
