#include "users/drain_output.h"

namespace zun {

// NOTE for the lead: this is to call ComDrainOutput() of the serial driver, which did
// not exist yet when this was written. Until it is wired in, the refusal's message may
// still be in the send queue when the line is hung up.
void DrainCallerOutput() {}

}  // namespace zun
