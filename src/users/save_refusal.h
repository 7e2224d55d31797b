// The end of a session whose save was aimed at a record that is not the caller's.
#pragma once

namespace zun {

// Logs and tells the caller, hangs up, writes the node state and ends the node with 0.
[[noreturn]] void RefuseSave();

}  // namespace zun
