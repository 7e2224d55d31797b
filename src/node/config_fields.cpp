#include "node/config_fields.h"

namespace zun {
namespace {

#define ONE(kind, field, offset, size) \
  ConfigField{#field, offset, ConfigKind::k##kind, size, 1, 0, \
              [](NodeConfigRecord& c, int) -> void* { return &c.field; }}
#define MANY(kind, field, offset, size, count, stride) \
  ConfigField{#field, offset, ConfigKind::k##kind, size, count, stride, \
              [](NodeConfigRecord& c, int k) -> void* { return &c.field[size_t(k)]; }}
#define UNUSED(offset, size) \
  ConfigField{"Unused" #offset, offset, ConfigKind::kUnused, size, 1, 0, nullptr}

const std::vector<ConfigField> kFields = {
    ONE(Text, SystemName, 0, 30),
    ONE(Text, SysopName, 31, 30),
    ONE(Byte, SysopAlias, 62, 0),
    ONE(Byte, NewUsersAllowed, 63, 0),
    ONE(Text, ExitPassword, 64, 20),
    ONE(Text, SysopPassword, 85, 20),
    ONE(Text, LocalUserPassword, 106, 20),
    ONE(Byte, ComPort, 127, 0),
    UNUSED(128, 12),
    ONE(Int16, ModemSpeed, 140, 0),
    ONE(Byte, LockSpeed, 142, 0),
    ONE(Byte, CtsFlow, 143, 0),
    ONE(Byte, DsrFlow, 144, 0),
    ONE(Byte, XonXoffFlow, 145, 0),
    ONE(Int16, ReceiveBufferSize, 146, 0),
    ONE(Int16, SendBufferSize, 148, 0),
    ONE(Text, ModemInit1, 150, 80),
    ONE(Text, ModemInit2, 231, 80),
    ONE(Text, AnswerCommand, 312, 80),
    UNUSED(393, 81),
    ONE(Text, OffHookCommand, 474, 80),
    ONE(Text, Connect300, 555, 80),
    ONE(Text, Connect1200, 636, 80),
    ONE(Text, Connect2400, 717, 80),
    ONE(Text, Connect4800, 798, 80),
    ONE(Text, Connect9600, 879, 80),
    ONE(Text, Connect19200, 960, 80),
    UNUSED(1041, 81),
    ONE(Text, NoConnectResult, 1122, 80),
    ONE(Byte, AnswerWait, 1203, 0),
    UNUSED(1204, 1),
    ONE(Int16, BlankAfter, 1205, 0),
    UNUSED(1207, 1),
    ONE(Text, AlarmStart, 1208, 8),
    ONE(Text, AlarmEnd, 1217, 8),
    ONE(Text, ChatStart, 1226, 8),
    ONE(Text, ChatEnd, 1235, 8),
    ONE(Int16, MinLogonSpeed, 1244, 0),
    ONE(Int16, MinTransferSpeed, 1246, 0),
    UNUSED(1248, 2),
    ONE(Byte, TextColour, 1250, 0),
    ONE(Byte, TextBackground, 1251, 0),
    ONE(Byte, StatusColour, 1252, 0),
    ONE(Byte, StatusBackground, 1253, 0),
    ONE(Byte, BusyOnLocal, 1254, 0),
    UNUSED(1255, 1),
    ONE(Byte, ExitBusy, 1256, 0),
    UNUSED(1257, 1),
    ONE(Byte, PageRepeats, 1258, 0),
    ONE(Int16, MinLogonLevel, 1259, 0),
    ONE(Int16, SysopLevel, 1261, 0),
    ONE(Int16, NewUserLevel, 1263, 0),
    ONE(Int16, PasswordLevel, 1265, 0),
    ONE(Int16, ReplyLevel, 1267, 0),
    ONE(Int16, SendLevel, 1269, 0),
    ONE(Text, InbatCode1, 1271, 20),
    ONE(Text, InbatCode2, 1292, 20),
    ONE(Text, InbatCode3, 1313, 20),
    ONE(Text, InbatCode4, 1334, 20),
    ONE(Int16, AlarmStepDelay, 1355, 0),
    MANY(Int16, PageSound, 1357, 0, 6, 2),
    ONE(Int16, PagePause, 1369, 0),
    ONE(Text, TextDirectory, 1371, 40),
    ONE(Text, UploadDirectory, 1412, 40),
    UNUSED(1453, 41),
    MANY(Text, DownloadDirectory, 1494, 40, 20, 41),
    MANY(Int16, DownloadLevel, 2314, 0, 20, 2),
    UNUSED(2354, 82),
    MANY(Text, EventTime, 2436, 8, 10, 9),
    MANY(Text, EventCommand, 2526, 12, 10, 13),
    MANY(Byte, EventForceOff, 2656, 0, 10, 1),
    MANY(Text, LoginStep, 2666, 1, 20, 2),
    MANY(Text, LoginStepWhen, 2706, 1, 20, 2),
};

#undef ONE
#undef MANY
#undef UNUSED

}  // namespace

const std::vector<ConfigField>& ConfigFields() { return kFields; }

const ConfigField* FindConfigField(const std::string& name) {
  for (const ConfigField& f : kFields)
    if (name == f.name) return &f;
  return nullptr;
}

}  // namespace zun
