#include "tools/cnf_comments.h"

#include <map>

namespace zun {

std::string ConfigFieldComment(const std::string& name) {
  static const std::map<std::string, std::string> kComments = {
      {"SystemName", "the board's name, on the waiting screen and in the drop files; up to 30 characters"},
      {"SysopName", "the sysop's name; messages to SYSOP reach it when SysopAlias is 1; up to 30 characters"},
      {"SysopAlias", "1: messages addressed to SYSOP go to SysopName; 0: they do not"},
      {"NewUsersAllowed", "1: new callers may register; 0: the board is closed to them (TEXT\\CLOSED.TXT)"},
      {"ExitPassword", "console password to leave to DOS and for outside programs; \"NONE\": none; up to 20"},
      {"SysopPassword", "console password for the local sysop login, maintenance, configuration; \"NONE\": none"},
      {"LocalUserPassword", "console password for the local user login; \"NONE\": none; up to 20 characters"},
      {"ComPort", "serial port 1-4 (the runner wires it to the node's modem-bank line)"},
      {"ModemSpeed", "port speed in bps while waiting, for local sessions, and when LockSpeed is 1"},
      {"LockSpeed", "1: the port stays at ModemSpeed whatever speed the modem connects at; 0: it follows"},
      {"CtsFlow", "1: send only while the modem's CTS line is on (bit 0 counts)"},
      {"DsrFlow", "1: send only while the modem's DSR line is on (bit 0 counts)"},
      {"XonXoffFlow", "1: XON/XOFF flow control both ways (bit 0 counts)"},
      {"ReceiveBufferSize", "receive queue in bytes; 0 or less: 4096"},
      {"SendBufferSize", "send queue in bytes; 0 or less: 1132"},
      {"ModemInit1", "first modem set-up command, sent before every wait for a call"},
      {"ModemInit2", "second modem set-up command"},
      {"AnswerCommand", "sent when the phone rings (ATA); empty: nothing is sent"},
      {"OffHookCommand", "takes the line off hook (busy): console logins, events"},
      {"Connect300", "text in a modem result meaning a 300 bps connection"},
      {"Connect1200", "text in a modem result meaning a 1200 bps connection"},
      {"Connect2400", "text in a modem result meaning a 2400 bps connection"},
      {"Connect4800", "text in a modem result meaning a 4800 bps connection"},
      {"Connect9600", "text in a modem result meaning a 9600 bps connection"},
      {"Connect19200", "text in a modem result meaning a 19200 bps connection"},
      {"NoConnectResult", "text in a modem result meaning the call failed"},
      {"AnswerWait", "seconds 0-255 to wait for a connection after a ring; 0: fail at once"},
      {"BlankAfter", "seconds without a key before the waiting screen blanks; 0: blank from the start"},
      {"AlarmStart", "HH:MM, start of the hours in which the alarm may sound"},
      {"AlarmEnd", "HH:MM, end of the alarm hours"},
      {"ChatStart", "HH:MM, start of the hours in which callers may page the sysop"},
      {"ChatEnd", "HH:MM, end of the paging hours"},
      {"MinLogonSpeed", "bps; callers connected below it are refused (TEXT\\300.TXT)"},
      {"MinTransferSpeed", "bps; callers connected below it may not transfer files (TEXT\\BFX.TXT)"},
      {"TextColour", "foreground colour 0-15 of the console's normal text"},
      {"TextBackground", "background colour 0-7 of the console's normal text"},
      {"StatusColour", "foreground colour 0-15 of the two status lines"},
      {"StatusBackground", "background colour 0-7 of the two status lines"},
      {"BusyOnLocal", "1: OffHookCommand when the console takes the node (local logins, maintenance)"},
      {"ExitBusy", "1: ESC on the waiting screen leaves with the phone busy; 0: with the line open"},
      {"PageRepeats", "how many times the page sound repeats when a caller pages the sysop"},
      {"MinLogonLevel", "lowest security level that may log in"},
      {"SysopLevel", "the sysop's security level: its holder has the sysop's privileges"},
      {"NewUserLevel", "security level given to new callers"},
      {"PasswordLevel", "callers at or above this level are asked for their password"},
      {"ReplyLevel", "lowest security level that may reply to a message"},
      {"SendLevel", "lowest security level that may enter a message"},
      {"InbatCode1", "a code typed at login that runs INBAT1; empty: none; up to 20 characters"},
      {"InbatCode2", "a code typed at login that runs INBAT2; empty: none"},
      {"InbatCode3", "a code typed at login that runs INBAT3; empty: none"},
      {"InbatCode4", "a code typed at login that runs INBAT4; empty: none"},
      {"AlarmStepDelay", "milliseconds per tone step of the siren after a wrong console password"},
      {"PageSound", "page tone: [1] start Hz, [2] end Hz, [3] step Hz, [4] ms per step, [5] sweeps, [6] ms of "
                    "silence after each"},
      {"PagePause", "milliseconds between repeats of the page sound"},
      {"TextDirectory", "directory of the text files, file lists and PROTO.LST; up to 40 characters"},
      {"UploadDirectory", "where uploads arrive; the sysop moves them into a download area"},
      {"DownloadDirectory", "directory of download area [k], 1-20; empty: no such area; up to 40 characters"},
      {"DownloadLevel", "lowest security level that may download from area [k]"},
      {"EventTime", "HH:MM:SS at which event [k] (1-10) runs; empty: no event"},
      {"EventCommand", "the command line event [k] runs (BATCH<n>.BAT); up to 12 characters"},
      {"EventForceOff", "1: a caller still on when event [k] is due is logged off; 0: the event waits"},
      {"LoginStep", "login step [k] (1-20): F level file, A empty line, B pause, C/D/E WELC.1/2/3, G mail, "
                    "H status, I own note, M new mail in every base, S skip a line"},
      {"LoginStepWhen", "when step [k] runs: N every login, Y first call of the day, X (step B) novices only"},
  };
  auto it = kComments.find(name);
  return it == kComments.end() ? "" : it->second;
}

}  // namespace zun
