// libwebsockets on a libuv loop under zunmodem's poll loop. One protocol serves both
// the files and the call's WebSocket; its callbacks only change this server's
// records (a call's bytes and flags), never the daemon's, so they are safe to run
// from wherever libwebsockets calls them.
#include "modem/web_server.h"

#include <uv.h>
#include <libwebsockets.h>
#include <strings.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "modem/daemon.h"
#include "modem/tls_stream.h"
#include "modem/web_relay.h"
#include "shared/clock.h"

namespace zun {

namespace {

// The most bytes that one write carries and, through kProtocols, the size of the library's receive
// buffer. Each writeable callback sends one such piece, so a long file or call leaves room for the
// other connections.
constexpr size_t kChunkBytes = 16 * 1024;
constexpr char kCallPath[] = "/ws";
constexpr char kSecurityPolicy[] =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
    "frame-ancestors 'none'; base-uri 'none'; form-action 'none'";

}  // namespace

// Per connection, kept by libwebsockets (zero-filled when it is made).
struct WebSession {
  const WebAsset* asset;  // the file being sent
  size_t sent;
  WebCall* call;          // the call, once the WebSocket is up
  size_t message_bytes;   // of the browser's message being received
  bool closing;           // a close frame is on its way: nothing more is taken or sent
};

namespace {

// Payload starts at LWS_PRE because lws_write puts its frame header in the bytes just before it.
// All connections share this buffer: each user fills it and writes it within one callback, so no
// contents may be expected to last between callbacks.
unsigned char g_chunk[LWS_PRE + kChunkBytes];

WebServer& ServerOf(lws* wsi) { return *static_cast<WebServer*>(lws_context_user(lws_get_context(wsi))); }

// Gives "" for a header that is absent or could not be copied. The copy needs one byte more than
// the text for its closing zero, which the resize cuts off again.
std::string Header(lws* wsi, lws_token_indexes token) {
  int length = lws_hdr_total_length(wsi, token);
  if (length <= 0) return {};
  std::string text(size_t(length) + 1, '\0');
  int n = lws_hdr_copy(wsi, text.data(), length + 1, token);
  text.resize(n > 0 ? size_t(n) : 0);
  return text;
}

// The name the browser asked for: Host, or HTTP/2's :authority.
std::string HostOf(lws* wsi) {
  std::string host = Header(wsi, WSI_TOKEN_HOST);
  return host.empty() ? Header(wsi, WSI_TOKEN_HTTP_COLON_AUTHORITY) : host;
}

// A page elsewhere may not open a call in the visitor's browser: when the browser
// names the page's origin, it must be this host.
bool SameOrigin(lws* wsi) {
  std::string origin = Header(wsi, WSI_TOKEN_ORIGIN);
  if (origin.empty()) return true;
  for (const char* scheme : {"http://", "https://"}) {
    size_t n = strlen(scheme);
    if (origin.compare(0, n, scheme) == 0) {
      std::string host = HostOf(wsi);
      return !host.empty() && strcasecmp(origin.c_str() + n, host.c_str()) == 0;
    }
  }
  return false;
}

// The caller behind a connection: a trusted proxy says whom it carries, by its
// X-Forwarded-For (the entry it added), else the PROXY header it began the connection
// with; otherwise the socket's peer.
void CallerOf(lws* wsi, std::string& address, uint16_t& port) {
  WebServer& server = ServerOf(wsi);
  int fd = lws_get_socket_fd(wsi);
  SocketPeer(fd, address, port);
  auto peer = server.peer_of.find(fd);
  if (peer != server.peer_of.end()) address = peer->second;
  bool trusted = IsTrustedProxy(server.trusted_proxies, address);
  std::string forwarded = trusted ? ForwardedForAddress(Header(wsi, WSI_TOKEN_X_FORWARDED_FOR)) : "";
  auto proxied = server.caller_of.find(fd);
  if (!forwarded.empty()) {
    address = forwarded;
    port = 0;  // the proxy does not say the caller's port
  } else if (proxied != server.caller_of.end()) {
    address = proxied->second.first;
    port = proxied->second.second;
  }
}

std::string ListenerOf(lws* wsi) {
  WebServer& server = ServerOf(wsi);
  auto named = server.listener_of.find(lws_get_socket_fd(wsi));
  return named != server.listener_of.end() ? named->second : "web";
}

// A request for a name the board does not answer to is refused, and told to the call
// log (a name pointed at this machine by someone else's site).
bool HostRefused(lws* wsi) {
  WebServer& server = ServerOf(wsi);
  std::string host = HostOf(wsi);
  if (WebHostAllowed(host, server.names)) return false;
  WebRefusal refusal;
  refusal.listener = ListenerOf(wsi);
  CallerOf(wsi, refusal.address, refusal.port);
  for (char c : host.substr(0, 80)) refusal.host += c > ' ' && c < 0x7f ? c : '?';
  if (refusal.host.empty()) refusal.host = "(none)";
  server.refused.push_back(refusal);
  return true;
}

// Answers with a bare status. As in the callbacks, -1 has the library close the connection, while
// 0 keeps it for a further request.
int Status(lws* wsi, unsigned int code) {
  if (lws_return_http_status(wsi, code, nullptr)) return -1;
  return lws_http_transaction_completed(wsi) ? -1 : 0;
}

int StartFile(lws* wsi, WebSession& session, const char* uri) {
  WebServer& server = ServerOf(wsi);
  if (HostRefused(wsi)) return Status(wsi, HTTP_STATUS_FORBIDDEN);
  // HEAD is answered as GET is, headers alone (what link checkers and monitors ask).
  const bool head = lws_hdr_total_length(wsi, WSI_TOKEN_HEAD_URI) > 0;
  if (!head && lws_hdr_total_length(wsi, WSI_TOKEN_GET_URI) <= 0) return Status(wsi, HTTP_STATUS_METHOD_NOT_ALLOWED);
  const WebAsset* asset = FindWebAsset(server.assets, uri);
  if (!asset && !server.assets.error.empty()) {
    ModemLog("web: " + server.assets.error);
    server.assets.error.clear();
    return Status(wsi, HTTP_STATUS_INTERNAL_SERVER_ERROR);
  }
  if (!asset) return Status(wsi, HTTP_STATUS_NOT_FOUND);
  unsigned char headers[LWS_PRE + 2048];
  unsigned char *start = headers + LWS_PRE, *p = start, *end = headers + sizeof headers - 1;
  auto add = [&](const char* name, const char* value) {
    return lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>(name),
                                       reinterpret_cast<const unsigned char*>(value), int(strlen(value)), &p, end);
  };
  if (lws_add_http_common_headers(wsi, HTTP_STATUS_OK, asset->content_type.c_str(), asset->body.size(), &p, end) ||
      add("x-content-type-options:", "nosniff") || add("content-security-policy:", kSecurityPolicy) ||
      add("cache-control:", "no-cache") || lws_finalize_write_http_header(wsi, start, &p, end))
    return -1;
  if (head) return lws_http_transaction_completed(wsi) ? -1 : 0;
  session.asset = asset;
  session.sent = 0;
  lws_callback_on_writable(wsi);
  return 0;
}

// Sends one piece and asks to be called again until the body is out: 40000 bytes go as 16384,
// 16384 and 7232, the last marked final. An empty body makes last true at once.
int SendFileChunk(lws* wsi, WebSession& session) {
  if (!session.asset) return 0;
  const std::string& body = session.asset->body;
  size_t n = std::min(kChunkBytes, body.size() - session.sent);
  bool last = session.sent + n == body.size();
  memcpy(g_chunk + LWS_PRE, body.data() + session.sent, n);
  if (lws_write(wsi, g_chunk + LWS_PRE, n, last ? LWS_WRITE_HTTP_FINAL : LWS_WRITE_HTTP) != int(n)) return -1;
  session.sent += n;
  if (!last) {
    lws_callback_on_writable(wsi);
    return 0;
  }
  // Cleared before the transaction ends, so that a kept connection starts its next request with no
  // file pending.
  session.asset = nullptr;
  return lws_http_transaction_completed(wsi) ? -1 : 0;
}

// Ends the WebSocket with a close frame saying why, by the library's public route: the
// reason handed over, then -1 returned from a callback. That is done from the
// connection's timer, due at once, and not from the callback at hand: on libuv this
// libwebsockets kills a connection closed from inside its socket service before the
// close frame is out, and the browser could not tell a hang-up from a lost connection.
int CloseWith(lws* wsi, WebSession& session, lws_close_status code, const char* reason) {
  if (session.closing) return 0;
  session.closing = true;
  lws_close_reason(wsi, code, reinterpret_cast<unsigned char*>(const_cast<char*>(reason)), strlen(reason));
  lws_set_timer_usecs(wsi, 1);
  return 0;
}

void CallOpened(lws* wsi, WebSession& session) {
  WebServer& server = ServerOf(wsi);
  auto call = std::make_unique<WebCall>();
  call->wsi = wsi;
  CallerOf(wsi, call->address, call->port);
  call->listener = ListenerOf(wsi);
  session.call = call.get();
  call->session = &session;
  server.opened.push_back(call.get());
  server.calls.push_back(std::move(call));
}

int CallReceived(lws* wsi, WebSession& session, const char* bytes, size_t length) {
  WebCall* call = session.call;
  if (!call) return -1;
  if (session.closing) return 0;
  session.message_bytes += length;
  if (session.message_bytes + lws_remaining_packet_payload(wsi) > kWebMessageLimit)
    return CloseWith(wsi, session, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, "message too long");
  if (lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0) session.message_bytes = 0;
  call->received.append(bytes, length);
  return 0;
}

int CallWriteable(lws* wsi, WebSession& session) {
  WebCall* call = session.call;
  if (!call || session.closing) return 0;
  if (!call->to_send.empty()) {
    size_t n = std::min(kChunkBytes, call->to_send.size());
    memcpy(g_chunk + LWS_PRE, call->to_send.data(), n);
    if (lws_write(wsi, g_chunk + LWS_PRE, n, LWS_WRITE_BINARY) != int(n)) return -1;
    call->to_send.erase(0, n);
    if (!call->to_send.empty() || call->hang_up) lws_callback_on_writable(wsi);
    return 0;
  }
  if (call->hang_up) return CloseWith(wsi, session, LWS_CLOSE_STATUS_NORMAL, "hung up");
  return 0;
}

// Unlinks both sides but keeps the record, so the owner can still take what was received. WebTurn
// frees it once the owner has released it too.
void CallClosed(WebSession& session) {
  if (!session.call) return;
  session.call->wsi = nullptr;
  session.call->session = nullptr;
  session.call->gone = true;
  session.call = nullptr;
}

int Callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
  auto* session = static_cast<WebSession*>(user);
  switch (reason) {
    case LWS_CALLBACK_WSI_CREATE:
      ++ServerOf(wsi).connections;
      return 0;
    case LWS_CALLBACK_WSI_DESTROY: {
      WebServer& server = ServerOf(wsi);
      --server.connections;
      server.served.erase(wsi);
      auto adopted = server.adopted.find(wsi);
      if (adopted != server.adopted.end()) {
        server.listener_of.erase(adopted->second);
        server.peer_of.erase(adopted->second);
        server.adopted.erase(adopted);
      }
      return 0;
    }
    case LWS_CALLBACK_HTTP:
      ServerOf(wsi).served.insert(wsi);
      return StartFile(wsi, *session, static_cast<const char*>(in));
    case LWS_CALLBACK_HTTP_WRITEABLE:
      return SendFileChunk(wsi, *session);
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
      if (HostRefused(wsi)) {
        lws_return_http_status(wsi, HTTP_STATUS_FORBIDDEN, nullptr);
        return -1;
      }
      // Version 13 is what every browser speaks; the library would take older drafts.
      // A WebSocket is the first request of its connection, and the connection's own
      // (no stream inside HTTP/2), where the relay reads its frames (a browser opens
      // a connection for it).
      return Header(wsi, WSI_TOKEN_GET_URI) == kCallPath && Header(wsi, WSI_TOKEN_VERSION) == "13" &&
                     SameOrigin(wsi) && !ServerOf(wsi).served.count(wsi) && lws_get_network_wsi(wsi) == wsi
                 ? 0
                 : -1;
    case LWS_CALLBACK_ESTABLISHED:
      CallOpened(wsi, *session);
      return 0;
    case LWS_CALLBACK_RECEIVE:
      return CallReceived(wsi, *session, static_cast<const char*>(in), len);
    case LWS_CALLBACK_SERVER_WRITEABLE:
      return CallWriteable(wsi, *session);
    case LWS_CALLBACK_CLOSED:
      CallClosed(*session);
      return 0;
    case LWS_CALLBACK_TIMER:
      return session && session->closing ? -1 : 0;
    default:
      return lws_callback_http_dummy(wsi, reason, user, in, len);
  }
}

// The first entry also handles plain HTTP. Its session size has the library allocate a WebSession
// for each connection, and the null entry ends the table.
const lws_protocols kProtocols[] = {
    {"zun-call", Callback, sizeof(WebSession), kChunkBytes, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

void LogFromLibrary(int level, const char* line) {
  (void)level;
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  ModemLog("web: " + text);
}

}  // namespace

// Both are defined here, where uv.h completes the loop type that the header only declares;
// unique_ptr needs the full type to delete it.
WebServer::WebServer() = default;
WebServer::~WebServer() { StopWebServer(*this); }

bool StartWebServer(WebServer& server, const std::string& board_name, TlsServer* tls, std::string& error) {
  if (!LoadWebAssets(board_name, server.assets, error)) return false;
  lws_set_log_level(getenv("ZUN_WEB_DEBUG") ? 0xff : LLL_ERR, LogFromLibrary);
  server.tls = tls;
  return true;
}

namespace {

// The library on its loop, made for the first connection: a bank nobody browses to
// never holds them.
bool OpenWebContext(WebServer& server, std::string& error) {
  server.loop = std::make_unique<uv_loop_t>();
  if (uv_loop_init(server.loop.get()) != 0) {
    server.loop.reset();
    error = "cannot start an event loop";
    return false;
  }
  void* loops[] = {server.loop.get()};
  lws_context_creation_info info;
  memset(&info, 0, sizeof info);
  info.foreign_loops = loops;
  info.port = CONTEXT_PORT_NO_LISTEN_SERVER;  // zunmodem listens and hands connections over
  info.protocols = kProtocols;
  info.user = &server;
  info.gid = -1;
  info.uid = -1;
  info.options = LWS_SERVER_OPTION_LIBUV | LWS_SERVER_OPTION_VALIDATE_UTF8;
  info.max_http_header_data = 4096;
  info.max_http_header_pool = 16;
  info.timeout_secs = 10;
  info.keepalive_timeout = 10;
  info.fd_limit_per_thread = 4096;
  info.server_string = "zunmodem";
  server.context = lws_create_context(&info);
  if (!server.context) {
    error = "cannot start libwebsockets on libuv (is libwebsockets-evlib-uv installed?)";
    StopWebServer(server);
    return false;
  }
  server.vhost = lws_get_vhost_by_name(server.context, "default");
  if (!server.vhost) {
    error = "libwebsockets made no server";
    StopWebServer(server);
    return false;
  }
  return true;
}

}  // namespace

void StopWebServer(WebServer& server) {
  StopWebRelays(server);
  // On a loop it does not own, the library closes its handles, the loop runs until
  // they are closed, and a second call frees what is left.
  if (server.context) {
    lws_context_destroy(server.context);
    if (server.loop) uv_run(server.loop.get(), UV_RUN_DEFAULT);
    lws_context_destroy(server.context);
  }
  server.context = nullptr;
  server.vhost = nullptr;
  if (server.loop) {
    uv_run(server.loop.get(), UV_RUN_DEFAULT);
    uv_loop_close(server.loop.get());
    server.loop.reset();
  }
  server.calls.clear();
  server.opened.clear();
}

void WebAdopt(WebServer& server, int fd, const std::string& listener, bool tls, const std::string& address,
              uint16_t port) {
  std::string error;
  if (!server.context && !OpenWebContext(server, error)) {
    ModemLog("web: a connection is refused: " + error);
    close(fd);
    server.closed.push_back(fd);
    return;
  }
  if (server.connections >= kWebConnectionLimit || !server.vhost) {
    ModemLog("web: too many connections, one refused");
    close(fd);
    server.closed.push_back(fd);
    return;
  }
  std::string peer;
  uint16_t peer_port = 0;
  SocketPeer(fd, peer, peer_port);
  int end = StartWebRelay(server, fd, tls, peer);
  if (end < 0) {
    // At the descriptor limit this comes with every connection: said once a minute.
    int64_t now = ClockMs();
    if (server.no_pair_logged_ms < 0 || now - server.no_pair_logged_ms >= 60000) {
      server.no_pair_logged_ms = now;
      ModemLog("web: no socket pair for a connection (" + std::string(strerror(errno)) + "), such are refused");
    }
    return;
  }
  server.listener_of[end] = listener;
  server.peer_of[end] = peer;
  if (address.empty()) {
    server.caller_of.erase(end);  // a descriptor number used before
  } else {
    server.caller_of[end] = {address, port};
  }
  // On failure it closes the descriptor itself, and the relay follows.
  lws* wsi = lws_adopt_socket_vhost(server.vhost, end);
  if (wsi) {
    server.adopted[wsi] = end;
  } else {
    server.listener_of.erase(end);
    server.peer_of.erase(end);
  }
}

int WebPollFd(const WebServer& server) { return server.loop ? uv_backend_fd(server.loop.get()) : -1; }

void WebTurn(WebServer& server) {
  if (server.loop) uv_run(server.loop.get(), UV_RUN_NOWAIT);
  SweepWebRelays(server);
  auto& v = server.calls;
  v.erase(std::remove_if(v.begin(), v.end(), [](const auto& c) { return c->released && c->gone; }), v.end());
}

int64_t WebDeadline(const WebServer& server, int64_t now_ms) {
  if (!server.loop) return -1;
  int real_ms = uv_backend_timeout(server.loop.get());
  if (real_ms < 0) return -1;
  // The library's wait is in real milliseconds, so it is scaled to the daemon's clock: 500 ms at a
  // rate of 2 gives now_ms + 1000.
  return now_ms + int64_t(real_ms * ClockRate());
}

void WebCallChanged(WebCall& call) {
  if (!call.wsi) return;
  // While hanging up the browser is read (and what it says dropped), so its answer to
  // our close frame arrives.
  bool reading = call.reading || call.hang_up;
  if (reading != call.read_applied) {
    lws_rx_flow_control(call.wsi, reading ? 1 : 0);
    call.read_applied = reading;
  }
  bool close_sent = call.session && call.session->closing;
  if (!close_sent && (!call.to_send.empty() || call.hang_up)) lws_callback_on_writable(call.wsi);
}

void WebCallRelease(WebCall& call) {
  call.released = true;
  if (call.gone) return;
  // The call stays attached so that CallWriteable can finish it; CallClosed then marks it gone.
  if (call.hang_up && call.wsi) {
    lws_set_timeout(call.wsi, PENDING_TIMEOUT_CLOSE_SEND, 5);  // a browser that never reads is cut off
    return;
  }
  lws* wsi = call.wsi;
  // Detached before the kill, which closes the connection within that call: CallClosed then finds
  // no call to touch. The local wsi outlives the cleared field.
  if (call.session) call.session->call = nullptr;
  call.session = nullptr;
  call.wsi = nullptr;
  call.gone = true;
  if (wsi) lws_set_timeout(wsi, PENDING_TIMEOUT_CLOSE_SEND, LWS_TO_KILL_SYNC);
}

}  // namespace zun
