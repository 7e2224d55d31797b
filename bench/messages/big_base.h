// A large message base written straight into its files, and what the new-mail summary
// and a scan for the caller's mail must find in it (worked out here from the base's
// layout, not by the code under measure).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zun {

struct BigBase {
  int32_t count = 30000;
  std::string caller = "JOHN DOE";  // whose mail the summary and the scan look for
  // Messages addressed to the caller and written by the caller (numbers from 1).
  std::vector<int32_t> to_caller;
  std::vector<int32_t> from_caller;
  // Every killed_every-th message is killed, every private_every-th is private between
  // two other callers (0: none).
  int32_t killed_every = 101;
  int32_t private_every = 67;
  int lines = 3;  // text lines of each message
};

struct ExpectedMail {
  std::string to_list;    // as the summary shows it (cut to 50 characters)
  std::string from_list;
  long count = 0;         // messages the caller may read
  long own = 0;           // messages a scan shows: to or from the caller, not killed
  long walked = 0;        // messages after LastRead 0
};

// Writes M<n>.MES, M<n>.TXT, M<n>.LMR (LastRead 0 for records 0-9), M<n>.USR and
// TEXT.<n> of base n, and gives what a caller at `level` with LastRead 0 should see.
// write(name, bytes) puts one file into the board ("TEXT/TEXT.0" names a host path
// relative to it).
using BoardWriter = std::function<void(const std::string& name, const std::string& bytes)>;
ExpectedMail WriteBigBase(const BoardWriter& write, int32_t base, const BigBase& spec, int16_t level);

}  // namespace zun
