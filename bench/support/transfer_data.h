// What the transfer benchmarks move: a file of every byte value (ZMODEM's escaped
// ones, CAN, XON, XOFF and DLE, among them), and its size from the command line.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace zun {

inline std::string TransferData(size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 12345;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    bytes[i] = char(i < 256 ? i : (x >> 16) & 0xFF);
  }
  return bytes;
}

// "20M", "512K": MiB or KiB (anything else MiB), at most 200 MiB.
inline size_t TransferSize(const std::string& text) {
  size_t size = size_t(std::clamp(std::atol(text.c_str()), 1L, 200L * 1024));
  size <<= !text.empty() && (text.back() == 'K' || text.back() == 'k') ? 10 : 20;
  return std::min<size_t>(size, size_t(200) << 20);
}

}  // namespace zun
