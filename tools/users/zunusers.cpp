// zunusers: the sysop's maintenance of the callers, beside useredit. Run in the board
// directory (drive C:), while the board runs or not:
//   zunusers pending                    new callers waiting for validation (their level
//                                       is NewUserLevel of ZUN1.CNF)
//   zunusers validate WHO LEVEL [WORD]  raises the level; WORD (default a welcome) waits
//                                       for the caller as private mail in base 0, which
//                                       the login's new-mail step shows
//   zunusers delete WHO                 empties the record, takes its index line out,
//                                       kills the private mail to the caller in every
//                                       base, and forgets its last-read pointers, note
//                                       and settings
//   zunusers purge DAYS [--dry-run]     deletes every caller not seen for DAYS days
// WHO is a name (as Users.Idx holds it) or #RECORD. Record 1, the sysop's, and callers
// at the sysop's level are never deleted.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "messages/message_base.h"
#include "node/config_fields.h"
#include "node/node_config.h"
#include "pc/clock.h"
#include "pc/dosfs.h"
#include "pc/region_lock.h"
#include "shared/caller_settings.h"
#include "shared/text.h"
#include "shared/user_record.h"
#include "users/users.h"

namespace zun {
namespace {

namespace fs = std::filesystem;

int Fail(const std::string& why) {
  std::fprintf(stderr, "zunusers: %s\n", why.c_str());
  return 1;
}

long RecordCount() {
  DosFile f = DosOpen("ZUN.USR", "rb");
  std::optional<long> size = f ? FileSize(f) : std::nullopt;
  return size ? *size / long(kUserRecordSize) : 0;
}

bool ReadRecord(long number, UserRecord& user) {
  DosFile f = DosOpen("ZUN.USR", "rb");
  uint8_t bytes[kUserRecordSize];
  if (!f || !ReadRecordLocked(f, UserRecordOffset(number), bytes, sizeof bytes)) return false;
  user = UnpackUser(bytes);
  return true;
}

bool WriteRecord(long number, const UserRecord& user) {
  DosFile f = DosOpen("ZUN.USR", "r+b");
  uint8_t bytes[kUserRecordSize];
  PackUser(user, bytes);
  return f && WriteRecordLocked(f, UserRecordOffset(number), bytes, sizeof bytes) && f.Close();
}

// A record number from "#12" or a name in the index; 0 when there is none.
long Who(const std::string& who) {
  if (!who.empty() && who[0] == '#') {
    bool ok = false;
    long n = ParseDecimal(who.substr(1), &ok);
    return ok && n >= 1 && n <= RecordCount() ? n : 0;
  }
  return FindUser(who);
}

long Today() {
  DosDateTime t = GetDosDateTime();
  return DayNumber(FormatDate(t.year, t.month, t.day));
}

// The bases of the board: every M<n>.MES, in any case.
std::vector<int32_t> Bases() {
  std::vector<int32_t> bases;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(HostPath("C:\\"), ec)) {
    std::string name = UpperStr(entry.path().filename().string());
    if (name.size() < 6 || name[0] != 'M' || name.substr(name.size() - 4) != ".MES") continue;
    bool ok = false;
    long n = ParseDecimal(name.substr(1, name.size() - 5), &ok);
    if (ok && n >= 0 && n <= 65535) bases.push_back(int32_t(n));
  }
  return bases;
}

// Private mail to the caller is killed, as the reader's K does: the numbering stays.
int KillPrivateMail(const std::string& name) {
  long killed = 0;
  for (int32_t base : Bases()) {
    long in_base = 0;
    std::string error;  // a base that cannot be written keeps its mail, as before
    KillMessages(
        BaseText(base), [&](const MessageHeader& h) { return IsPrivateStatus(h.Status) && h.To == name; },
        in_base, error);
    killed += in_base;
  }
  return int(killed);
}

// The record's last-read pointer in every base back to 0, for whoever gets its number.
void ForgetLastRead(long number) {
  for (int32_t base : Bases()) {
    DosFile f = DosOpen(BaseFileName(BaseText(base), ".LMR"), "r+b");
    std::optional<long> size = f ? FileSize(f) : std::nullopt;
    long at = number * long(kLastReadSize);
    if (!size || at + long(kLastReadSize) > *size) continue;
    uint8_t zero[kLastReadSize] = {};
    WriteRecordLocked(f, at, zero, sizeof zero);
  }
}

bool Deletable(long number, const UserRecord& user, const NodeConfigRecord& config, std::string& why) {
  if (number == 1) why = "record 1 is the sysop's own";
  else if (user.SecLevel >= config.SysopLevel) why = user.Name + " has the sysop's level";
  else if (user.Name.empty()) why = "record " + std::to_string(number) + " is empty already";
  return why.empty();
}

bool DeleteCaller(long number, const UserRecord& user, std::string& report) {
  LockUserIndex();
  bool index_ok = RemoveIndexLine(int(number));
  // Emptied in place: record numbers are positions, so the record stays, locked out,
  // without a name or password, and nothing finds it by name any more.
  UserRecord empty;
  empty.Lockout = 1;
  bool record_ok = WriteRecord(number, empty);
  UnlockUserIndex();
  if (!index_ok || !record_ok) {
    report = "could not " + std::string(!index_ok ? "rewrite Users.Idx" : "write ZUN.USR");
    return false;
  }
  int killed = KillPrivateMail(user.Name);
  ForgetLastRead(number);
  std::string error;
  RemoveCallerSettings(HostPath("C:\\"), int(number), error);
  DosDelete("UTEXT\\" + std::to_string(number) + ".MES");
  report = "deleted " + user.Name + " (record " + std::to_string(number) + "), " + std::to_string(killed) +
           " private message(s) to them killed";
  return true;
}

int Pending(const NodeConfigRecord& config) {
  int shown = 0;
  for (long n = 2; n <= RecordCount(); ++n) {
    UserRecord u;
    if (!ReadRecord(n, u) || u.Name.empty() || u.Lockout == 1 || u.SecLevel != config.NewUserLevel) continue;
    std::printf("#%-5ld %-30s level %d, first call %s, from %s\n", n, u.Name.c_str(), u.SecLevel, u.FirstCall.c_str(),
                TrimRight(u.From).c_str());
    ++shown;
  }
  if (shown == 0) std::printf("No new callers wait for validation.\n");
  return 0;
}

int Validate(const NodeConfigRecord& config, const std::string& who, const std::string& level_text,
             const std::string& word) {
  long number = Who(who);
  UserRecord user;
  if (number == 0 || !ReadRecord(number, user) || user.Name.empty()) return Fail("no caller " + who);
  bool ok = false;
  long level = ParseDecimal(level_text, &ok);
  if (!ok || level < 0 || level >= config.SysopLevel) {
    return Fail("LEVEL must be a number from 0 to " + std::to_string(config.SysopLevel - 1) +
                " (the sysop's level is given with useredit)");
  }
  user.SecLevel = int16_t(level);
  if (!WriteRecord(number, user)) return Fail("cannot write ZUN.USR");
  MessageHeader header;
  header.To = user.Name;
  header.From = config.SysopName.empty() ? "SYSOP" : UpperStr(config.SysopName);
  header.Subject = "Your account";
  header.Status = kStatusPrivate;
  DosDateTime t = GetDosDateTime();
  header.Date = FormatDate(t.year, t.month, t.day);
  header.Time = FormatTime(t.hour, t.minute, t.second);
  std::vector<std::string> lines = {word.empty() ? "Welcome! Your account has been validated." : word};
  bool told = DosFileExists("M0.MES") && PostMessage(0, header, lines);
  std::printf("%s is at level %ld now%s\n", user.Name.c_str(), level,
              told ? "; a private message in base 0 tells them at their next login" : " (no word: base 0 is missing)");
  return 0;
}

int Delete(const NodeConfigRecord& config, const std::string& who) {
  long number = Who(who);
  UserRecord user;
  if (number == 0 || !ReadRecord(number, user)) return Fail("no caller " + who);
  std::string why, report;
  if (!Deletable(number, user, config, why)) return Fail(why + "; nothing deleted");
  if (!DeleteCaller(number, user, report)) return Fail(report);
  std::printf("%s\n", report.c_str());
  return 0;
}

int Purge(const NodeConfigRecord& config, const std::string& days_text, bool dry_run) {
  bool ok = false;
  long days = ParseDecimal(days_text, &ok);
  if (!ok || days < 1) return Fail("DAYS must be a number of days, 1 or more");
  long today = Today(), count = 0;
  for (long n = 2; n <= RecordCount(); ++n) {
    UserRecord u;
    std::string why, report;
    if (!ReadRecord(n, u) || !Deletable(n, u, config, why)) continue;
    long seen = DayNumber(u.LastCall);
    if (seen < 0) seen = DayNumber(u.FirstCall);  // "no calls" since registering
    if (seen < 0 || today - seen < days) continue;
    ++count;
    if (dry_run) {
      std::printf("would delete %s (record %ld), last seen %ld days ago\n", u.Name.c_str(), n, today - seen);
    } else if (DeleteCaller(n, u, report)) {
      std::printf("%s, last seen %ld days ago\n", report.c_str(), today - seen);
    } else {
      return Fail(report);
    }
  }
  std::printf("%ld caller(s) not seen for %ld days%s\n", count, days, dry_run ? " (nothing deleted)" : " deleted");
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: zunusers pending\n"
               "       zunusers validate NAME|#RECORD LEVEL [WORD]\n"
               "       zunusers delete NAME|#RECORD\n"
               "       zunusers purge DAYS [--dry-run]\n");
  return 2;
}

}  // namespace
}  // namespace zun

int main(int argc, char** argv) {
  using namespace zun;
  MakeNewFilesPrivate();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  if (!LoadConfig(1)) return Fail("no ZUN1.CNF here: run zunusers in the board directory");
  if (!DosFileExists("ZUN.USR") || !DosFileExists("Users.Idx")) return Fail("no ZUN.USR and Users.Idx here");
  const std::string& command = args[0];
  if (command == "pending" && args.size() == 1) return Pending(NodeConfig);
  if (command == "validate" && (args.size() == 3 || args.size() == 4))
    return Validate(NodeConfig, args[1], args[2], args.size() == 4 ? args[3] : "");
  if (command == "delete" && args.size() == 2) return Delete(NodeConfig, args[1]);
  if (command == "purge" && (args.size() == 2 || (args.size() == 3 && args[2] == "--dry-run")))
    return Purge(NodeConfig, args[1], args.size() == 3);
  return Usage();
}
