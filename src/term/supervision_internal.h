// The forced endings of the minute check; not part of the subsystem's contract.
#pragma once

namespace zun {

// A system event that forces callers off is due.
[[noreturn]] void LogOffForEvent();
// The fifth idle minute.
[[noreturn]] void LogOffIdle();
// The caller's minutes for today are used up.
[[noreturn]] void LogOffTimeExpired();

}  // namespace zun
