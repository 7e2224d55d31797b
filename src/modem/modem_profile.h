// The modem's settings that AT commands change: E, V, Q, X, M, &C, &D and the
// S-registers. AT&F gives the factory profile; ATZ the stored one (AT&W).
#pragma once
#include <array>
#include <cstdint>

namespace zun {

// S-registers with a meaning here.
constexpr int kRegAutoAnswerRings = 0;  // S0: answer after this many rings (0: never)
constexpr int kRegRingCount = 1;        // S1: rings of the current call so far
constexpr int kRegEscapeChar = 2;       // S2: escape character (above 127: no escape)
constexpr int kRegEndOfLine = 3;        // S3: command line terminator (CR)
constexpr int kRegLineFeed = 4;         // S4: line feed of results (LF)
constexpr int kRegBackspace = 5;        // S5: backspace in command lines
constexpr int kRegGuardTime = 12;       // S12: escape guard time in 1/50 s

enum class DcdMode { kAlwaysOn = 0, kFollowsCarrier = 1 };  // &C0 / &C1
enum class DtrMode {                                       // &D0 .. &D3
  kIgnore = 0,
  kCommandMode = 1,
  kHangUp = 2,
  kHangUpAndReset = 3,
};

struct ModemProfile {
  bool echo = true;      // E1
  bool verbose = true;   // V1
  bool quiet = false;    // Q0
  int result_level = 4;  // X4
  int speaker = 1;       // M1 (kept and reported only: no speaker here)
  int volume = 2;        // L2
  DcdMode dcd = DcdMode::kFollowsCarrier;
  DtrMode dtr = DtrMode::kHangUp;
  std::array<uint8_t, 256> s{};
};

// The factory profile: E1 V1 Q0 X4 M1 &C1 &D2, S2=43, S3=13, S4=10, S5=8, S12=50.
ModemProfile FactoryProfile();

// The guard time of +++ in milliseconds (S12 fiftieths).
int64_t GuardTimeMs(const ModemProfile& profile);

}  // namespace zun
