// What the node subsystem offers: who the node is, its configuration and persistent
// state, the activity log, the session values, and the orderly end of the program.
#pragma once
#include "node/command_line.h"
#include "node/node_config.h"
#include "node/node_state.h"
#include "node/session.h"

namespace zun {

// Ends the program with the exit code. The serial port is released first with DTR kept
// on (after a hang-up it is already closed), so no interrupt handler stays hooked.
// Subsystems save what they own (user record, node state, log) before calling this.
[[noreturn]] void EndNode(int code);

}  // namespace zun
