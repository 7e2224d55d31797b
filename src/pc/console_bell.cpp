/*
 * Keeps the bell hook in an atomic pointer, so installing and ringing may happen on different
 * threads.
 */
#include "pc/console_bell.h"

#include <atomic>

namespace zun {
namespace {
std::atomic<BellHandler> bell_handler{nullptr};
}  // namespace

void SetBellHandler(BellHandler handler) { bell_handler.store(handler); }

void RingConsoleBell() {
  if (BellHandler handler = bell_handler.load()) handler();
}

}  // namespace zun
