// Waiting for the caller's send queue to empty.
#pragma once

namespace zun {

void DrainCallerOutput();

}  // namespace zun
