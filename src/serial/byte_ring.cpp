#include "serial/byte_ring.h"

namespace zun {

void RingAllocate(ByteRing& ring, uint16_t size) {
  if (!ring.bytes || ring.size != size) {
    ring.bytes = std::make_unique<uint8_t[]>(size);
    ring.size = size;
  }
  RingClear(ring);
}

void RingClear(ByteRing& ring) {
  ring.head = 0;
  ring.tail = 0;
}

uint16_t RingNext(const ByteRing& ring, uint16_t index) {
  uint16_t next = uint16_t(index + 1);
  return next >= ring.size ? 0 : next;
}

bool RingEmpty(const ByteRing& ring) { return ring.head.load() == ring.tail.load(); }

}  // namespace zun
