// A caller's terminal and character set: telnet option negotiation with TTYPE and
// NAWS falling across reads, then the UTF-8 decoder on the caller's data, and CP437
// bytes toward the caller encoded and decoded again. The input is a conversation of
// pieces as for telnet_caller (length byte, bit 7 toward the caller); the first byte's
// bit 0 forces UTF-8 (else the terminal type decides), bit 1 runs a transfer between
// pieces 3 and 6.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "modem/caller_session.h"
#include "modem/charset.h"

using namespace zun;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  CallerSession session;
  StartCallerSession(session, CallerKind::kTelnet);
  CharsetState charset;
  if (data[0] & 1) charset.charset = Charset::kUtf8;
  bool transfers = data[0] & 2;
  size_t decoded = 0, translated = 0;  // caller data bytes so far, and what reached the node
  size_t at = 1;
  for (int piece = 0; at < size; ++piece) {
    if (transfers && (piece == 3 || piece == 6)) SuspendTranslation(charset, piece == 3);
    bool toward_caller = data[at] & 0x80;
    size_t length = data[at] & 0x7F;
    ++at;
    if (length > size - at) length = size - at;
    std::string bytes(reinterpret_cast<const char*>(data + at), length);
    at += length;
    if (session.terminal_known) ResolveCharset(charset, session.terminal);
    if (toward_caller) {
      ResolveCharset(charset, session.terminal);
      std::string out;
      TranslateToCaller(charset, bytes.data(), bytes.size(), out);
      // What goes out as UTF-8 comes back, decoded by a fresh decoder, as the same bytes.
      CharsetState back = charset;
      back.decoder = Utf8Decoder{};
      std::string again;
      TranslateFromCaller(back, out.data(), out.size(), again);
      FuzzCheck(again == bytes, "CP437 to UTF-8 and back changed the bytes");
      CallerToNetwork(session, out);
    } else {
      session.to_modem.clear();
      CallerFromNetwork(session, bytes.data(), bytes.size());
      std::string to_node;
      TranslateFromCaller(charset, session.to_modem.data(), session.to_modem.size(), to_node);
      // A character broken off in this piece may have begun in an earlier one.
      decoded += session.to_modem.size();
      translated += to_node.size();
      FuzzCheck(translated <= decoded, "decoding made bytes up");
      if (charset.charset != Charset::kUtf8 || charset.suspended)
        FuzzCheck(to_node == session.to_modem, "untranslated bytes were changed");
    }
    session.note.clear();
    FuzzCheck(session.terminal.size() <= 40, "terminal type too long");
    for (char c : session.terminal) FuzzCheck(c > ' ' && c < 127, "unprintable terminal type");
    FuzzCheck(session.columns >= 0 && session.columns <= 65535 && session.rows >= 0 && session.rows <= 65535,
              "window size out of range");
  }
  EndCallerSession(session);
  return 0;
}
