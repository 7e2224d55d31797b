#include "menus/menus.h"
#include "node/current_user.h"
#include "program/startup.h"
#include "program/sysop_keys.h"
#include "script/script.h"
#include "serial/serial.h"
#include "term/term.h"
#include "users/save_refusal.h"

namespace zun {

void ConnectLayers() {
  SetSysopKeys(RunSysopKey);
  SetSaveRefusal(RefuseSave);
  SetMenuLoader(LoadMenu);
  ComSetSendWaitCheck(CheckTimeLeft);  // time limits run while the caller holds output
}

}  // namespace zun
