// One web connection's relay (web_relay.cpp), for the web server's own files: the
// rest of zunmodem sees only StartWebRelay and the descriptors it hands out.
#pragma once
#include <uv.h>

#include <memory>
#include <string>

#include "modem/web_server.h"

namespace zun {

class TlsStream;

struct WebRelay {
  WebServer* server = nullptr;
  int net_fd = -1;  // the browser's connection
  int lib_fd = -1;  // our end of the pair
  std::string peer;  // for the log
  std::unique_ptr<TlsStream> tls;
  BrowserStream check;
  std::string to_lib, to_net;
  bool net_eof = false;     // the browser closed its half
  bool net_shut = false;    // our half toward it is closed
  bool lib_eof = false;     // the library closed its end
  bool lib_shut = false;
  bool done = false;        // both descriptors closed; freed once its handles are
  int open_handles = 0;
  uv_poll_t net_poll{}, lib_poll{};
  uv_timer_t linger{};  // the browser's last moment to take what the library said last
};

}  // namespace zun
