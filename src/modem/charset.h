// The caller's character set. The board speaks CP437; a caller in a UTF-8 terminal
// gets every byte as the character CP437 shows for it, and what it types back as the
// CP437 byte of that character. Translation keeps its state across reads (a character
// split between two reads is not lost) and steps aside both ways while the node runs a
// transfer protocol program, whose bytes must pass untouched.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "shared/cp437.h"

namespace zun {

enum class Charset {
  kAuto,   // chosen per call from the terminal type the client reports
  kCp437,  // bytes as they are
  kUtf8,   // translated both ways
};

// "cp437", "utf8" (also "utf-8"), case-insensitive; false for anything else.
bool ParseCharset(const std::string& text, Charset& charset);
const char* CharsetName(Charset charset);

// What a client's terminal type says: CP437 for BBS clients and for none reported,
// UTF-8 for the terminals of today's systems.
Charset CharsetForTerminal(const std::string& terminal);

struct CharsetState {
  Charset charset = Charset::kAuto;  // Auto until the call's terminal type is known
  bool suspended = false;           // a transfer program runs: bytes pass untouched
  Utf8Decoder decoder;
};

// Settles an Auto choice from the terminal type ("" when the client reported none);
// a forced charset stays.
void ResolveCharset(CharsetState& state, const std::string& terminal);

// Node bytes (CP437) for the caller, appended to out. Control bytes (00-1F, 7F) and
// ASCII pass as they are, so ANSI sequences are untouched.
void TranslateToCaller(const CharsetState& state, const char* bytes, size_t count,
                       std::string& out);
// Caller bytes for the node, appended to out: UTF-8 decoded to CP437, '?' for a
// character CP437 lacks and for each malformed sequence.
void TranslateFromCaller(CharsetState& state, const char* bytes, size_t count,
                         std::string& out);
// Starts or ends a transfer: a character half-typed before the switch is given up.
void SuspendTranslation(CharsetState& state, bool suspended);

}  // namespace zun
