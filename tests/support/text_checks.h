// Small questions about the text a caller was sent or a file holds.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace zun {

inline bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Occurrences of part in text, overlapping ones included.
inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Lines joined with CR LF, as the sysop's editor writes them.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

}  // namespace zun
