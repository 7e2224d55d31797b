// zunmodem's caller side: the input is a conversation of pieces, each one length byte
// (bit 7: toward the caller, else from the caller; bits 0-6: the piece's length) and
// that many bytes, so IAC sequences and CR LF / CR NUL fall across reads. The first
// byte chooses telnet or raw TCP.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "modem/caller_session.h"

using namespace zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  CallerKind kind = data[0] & 1 ? CallerKind::kRaw : CallerKind::kTelnet;
  CallerSession session;
  StartCallerSession(session, kind);
  std::string raw_from_caller;
  size_t at = 1;
  while (at < size) {
    bool toward_caller = data[at] & 0x80;
    size_t length = data[at] & 0x7F;
    ++at;
    if (length > size - at) length = size - at;
    std::string piece(reinterpret_cast<const char*>(data + at), length);
    at += length;
    if (toward_caller) {
      size_t before = session.to_network.size();
      CallerToNetwork(session, piece);
      // Every byte reaches the caller, 0xFF doubled under telnet.
      FuzzCheck(session.to_network.size() - before >= piece.size(), "bytes lost toward the caller");
    } else {
      raw_from_caller += piece;
      CallerFromNetwork(session, piece.data(), piece.size());
    }
    session.note.clear();
  }
  if (kind == CallerKind::kRaw)
    FuzzCheck(session.to_modem == raw_from_caller, "a raw caller's bytes were changed");
  else
    FuzzCheck(session.to_modem.size() <= raw_from_caller.size(), "telnet decoding made bytes up");
  EndCallerSession(session);
  return 0;
}
