// The one ring buffer of the driver, used by both queues. A ring of N bytes holds at
// most N-1: it is full when advancing the head would make it equal to the tail, empty
// when they are equal. One side alone moves the head, the other alone the tail; both
// are atomics, so the interrupt handler and the program share a ring without locks.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

namespace zun {

struct ByteRing {
  std::unique_ptr<uint8_t[]> bytes;
  uint16_t size = 0;
  std::atomic<uint16_t> head{0};  // next slot the writer fills
  std::atomic<uint16_t> tail{0};  // next byte the reader takes
};

// Takes the storage (once per size) and empties the ring.
void RingAllocate(ByteRing& ring, uint16_t size);
void RingClear(ByteRing& ring);
// The index after index, wrapping to 0 past the end.
uint16_t RingNext(const ByteRing& ring, uint16_t index);
bool RingEmpty(const ByteRing& ring);

}  // namespace zun
