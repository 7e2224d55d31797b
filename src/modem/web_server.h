// The web listener's HTTP and WebSocket side, on libwebsockets. zunmodem accepts the
// TCP connections itself and hands them over; this serves the fixed list of files
// and turns each WebSocket on /ws into a call: bytes in, bytes out, a hang-up and
// the browser's address. No modem or line here.
//
// libwebsockets runs on a libuv loop of its own that zunmodem's poll loop drives:
// the loop's one descriptor (its epoll set) is watched with the others, its next
// timer bounds the poll's wait, and a turn of it that never blocks runs whatever is
// ready. So the web side wakes zunmodem only when it has something to do.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "modem/proxy_header.h"
#include "modem/web_assets.h"

struct lws;
struct lws_context;
struct lws_vhost;
struct uv_loop_s;

namespace zun {

struct WebSession;

struct WebCall {
  struct lws* wsi = nullptr;  // null once the WebSocket is closed
  WebSession* session = nullptr;  // the connection's record inside libwebsockets
  std::string listener;       // the listener's name, for the call log
  std::string address;        // the browser's address
  uint16_t port = 0;          // and port
  std::string received;       // bytes from the browser, not yet taken
  std::string to_send;        // bytes for the browser
  bool reading = true;        // the owner takes more input (else the socket waits)
  bool read_applied = true;   // what libwebsockets was last told
  bool hang_up = false;       // close once to_send is out
  bool gone = false;          // the WebSocket is closed, by either side
  bool released = false;      // the owner is done with it; forgotten once gone
};

// A request refused for its Host, for the call log (the owner writes it).
struct WebRefusal {
  std::string listener, address;
  uint16_t port = 0;
  std::string host;  // as the request gave it, made printable
};

// What a browser has sent on its connection so far, as CheckBrowserBytes reads it.
struct BrowserStream {
  enum class Phase {
    kRequest,  // the first request's headers
    kFrames,   // it asked for a WebSocket: frames follow
    kOther,    // anything else: not looked at
  } phase = Phase::kRequest;
  std::string request;        // the first request so far
  uint8_t header[14] = {};    // the frame header being read
  int header_got = 0;
  uint64_t payload_left = 0;  // of the frame being passed
};
// web_frames.cpp. Reads the browser's next bytes; false (and why) when they break the
// WebSocket protocol in a way the library lets pass: a frame that is not masked.
bool CheckBrowserBytes(BrowserStream& stream, const char* bytes, size_t count, std::string& why);

struct TlsServer;
struct WebRelay;

struct WebServer {
  std::unique_ptr<uv_loop_s> loop;
  lws_context* context = nullptr;
  lws_vhost* vhost = nullptr;
  TlsServer* tls = nullptr;  // a webs listener's TLS, ended in the relay (web_relay.cpp)
  std::vector<std::unique_ptr<WebRelay>> relays;  // each adopted connection's
  WebAssets assets;
  std::vector<std::unique_ptr<WebCall>> calls;
  std::vector<WebCall*> opened;  // new calls the owner has not taken yet
  std::map<int, std::string> listener_of;  // an adopted descriptor's listener
  // An adopted descriptor's caller as a PROXY header named it (address, port).
  std::map<int, std::pair<std::string, uint16_t>> caller_of;
  // An adopted descriptor's far end on the network (the browser, or a proxy carrying it).
  std::map<int, std::string> peer_of;
  std::set<lws*> served;  // connections that have answered a request: no WebSocket on them
  std::vector<TrustedProxy> trusted_proxies;  // whose X-Forwarded-For is believed
  std::vector<std::string> names;  // host names answered besides IP literals and localhost
  std::vector<WebRefusal> refused;  // requests refused for their Host since the owner looked
  std::map<lws*, int> adopted;   // an adopted connection's descriptor, until it is closed
  std::vector<int> closed;       // adopted descriptors closed since the owner last looked
  int connections = 0;           // HTTP and WebSocket connections held
  int64_t no_pair_logged_ms = -1;  // when a connection refused for want of descriptors was logged
  WebServer();
  ~WebServer();
};

// At most this many connections at once; more are closed as they come.
constexpr int kWebConnectionLimit = 64;
// A message from the browser longer than this ends the call (keys are short; a paste
// of a page or two fits).
constexpr size_t kWebMessageLimit = 64 * 1024;

// web_host.cpp. A --web-name as given, in lower case without a final dot; false when it
// is no host name (a port, a space). Whether a request's Host header (any port) is an
// IP address, localhost or one of names: only then is the request answered.
bool ParseWebName(const std::string& text, std::string& name);
bool WebHostAllowed(const std::string& host, const std::vector<std::string>& names);

// False with a reason when the files cannot be set up. libwebsockets and its loop
// are set up for the first connection (one that cannot be taken for want of them is
// refused, the log says why). tls: the certificate of the webs listeners, when there
// are any.
bool StartWebServer(WebServer& server, const std::string& board_name, TlsServer* tls, std::string& error);
void StopWebServer(WebServer& server);

// A connection accepted on a web port; it is closed when it cannot be taken.
// tls: the connection speaks TLS (a webs listener's); address and port: the caller a
// trusted proxy's PROXY header named ("": the socket's peer).
void WebAdopt(WebServer& server, int fd, const std::string& listener, bool tls, const std::string& address = "",
              uint16_t port = 0);

// web_relay.cpp. The library is handed one end of a socket pair, not the connection:
// the relay passes the bytes between them, ends TLS for a webs listener, and checks
// the browser's framing on the way (CheckBrowserBytes). The library's end, or -1 when
// the relay cannot be made (the connection is closed then).
int StartWebRelay(WebServer& server, int fd, bool tls, const std::string& peer);
// Relays that have finished are freed; all are ended when the server stops.
void SweepWebRelays(WebServer& server);
void StopWebRelays(WebServer& server);

// The poll loop's side: the descriptor to watch for reading, a turn of the loop
// (after the descriptor was readable or the deadline came), and the deadline on
// the daemon's clock (-1 for none).
int WebPollFd(const WebServer& server);
void WebTurn(WebServer& server);
int64_t WebDeadline(const WebServer& server, int64_t now_ms);

// The owner's side of a call: new bytes to send or a hang-up were queued, the wish to
// read changed; and letting go of a call it took (a hang-up asked for still goes
// out, anything else ends the WebSocket at once).
void WebCallChanged(WebCall& call);
void WebCallRelease(WebCall& call);

}  // namespace zun
