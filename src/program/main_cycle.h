// One pass of the node's main cycle: one call, from the wait to the log-off.
#pragma once

namespace zun {

void RunMainCycle();

}  // namespace zun
