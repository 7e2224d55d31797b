// zunmodem's command line:
//   zunmodem [--line PATH[:SPEED[!]]]... [--telnet [ADDR:]PORT[:CHARSET]]...
//            [--ssh [ADDR:]PORT[:CHARSET]]... [--raw [ADDR:]PORT[:CHARSET]]...
//            [--ssh-key FILE] [--log FILE] [--per-address N] [--rate M]
//            [--web [ADDR:]PORT]... [--board-name NAME] [--no-answer-rings N]
//            [--rlogin [ADDR:]PORT[:CHARSET]]... [--telnets [ADDR:]PORT[:CHARSET]]...
//            [--webs [ADDR:]PORT]... [--tls-cert FILE --tls-key FILE]
//            [--login-failures N] [--login-window MINUTES] [--login-block MINUTES]
// Each --line adds a line whose UART socket is PATH and whose modem reports CONNECT
// SPEED (default 19200), or less when the UART is programmed slower; a '!' after the
// speed reports it whatever the UART's speed. The listening ports form one hunt group
// over the lines in the order given; ADDR defaults to 127.0.0.1 ([::1] style for
// IPv6); port 0 takes a free port (the log says which). With ZUN_PACE=1 in the
// environment, bytes move no faster than the line's speeds: toward the UART at its
// programmed speed, toward the caller at the connect speed. CHARSET is cp437 (bytes
// as they are; the default of raw listeners) or utf8; without it telnet and SSH
// choose per call from the client's terminal type. --web serves a page with a terminal
// in the browser, each of its WebSockets a call in UTF-8 (xterm.js is found at run
// time, see web_assets.h); --board-name heads that page, or the first line of
// --board-name-file, read again on SIGHUP (which also opens the log again).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "modem/charset.h"
#include "modem/line_service.h"
#include "modem/proxy_header.h"

namespace zun {

struct LineOption {
  std::string path;
  uint32_t speed = 19200;
  bool report_speed_always = false;
};

enum class CallerKind { kTelnet, kRaw, kSsh, kWeb, kRlogin };
const char* CallerKindName(CallerKind kind);

struct ListenOption {
  CallerKind kind = CallerKind::kTelnet;
  std::string address = "127.0.0.1";
  uint16_t port = 0;
  Charset charset = Charset::kAuto;
  bool tls = false;  // --telnets, --webs: TLS on the connection
  bool proxy = false;  // ":proxy": a trusted proxy's connections start with a PROXY header
  // ":per-address=N", ":rate=M": this listener's own limits (-1: the bank's).
  int per_address = -1;
  int rate = -1;
  // The listener's kind as the logs and the sysop name it: "telnets", "ssh", ...
  std::string Label() const;
};

struct DaemonOptions {
  std::vector<LineOption> lines;
  std::vector<ListenOption> listeners;
  int no_answer_rings = 10;
  std::string log_path = "zunmodem.log";
  std::string ssh_key_path = "zunmodem_host_key";  // made on first start when missing
  // The TLS listeners' certificate and key (PEM); when neither is given, a self-signed
  // pair is made at first start under these names.
  std::string tls_cert_path = "zunmodem_tls_cert.pem";
  std::string tls_key_path = "zunmodem_tls_key.pem";
  bool tls_files_given = false;
  // --trusted-proxy: the proxies whose PROXY headers and X-Forwarded-For are believed.
  std::vector<TrustedProxy> trusted_proxies;
  int per_address = 2;  // calls at once from one address
  int rate = 10;        // connection attempts a minute from one address
  // Connections one listener holds at once (handshakes, refusals being told and page
  // loads included), from one address and in all; 0: no cap.
  int connections_per_address = 16;
  int connections = 1024;
  int ipv6_prefix = 64;  // IPv6 addresses counted as one host by this many leading bits
  int negotiation_wait_seconds = 10;  // a telnet caller answers (rings a line) by then, or is closed
  int login_failures = 3;        // failed logins from one address that block it (0: never)
  int login_window_minutes = 10;  // within this time
  int login_block_minutes = 30;   // for this long
  std::string board_name = "ZUN";  // heads the web listener's page
  std::string board_name_file;     // instead: its first line, read again on SIGHUP
  // --web-name: host names the web listeners answer to (lower case), besides IP
  // literals and localhost; a request whose Host is another name is refused.
  std::vector<std::string> web_names;
  LineServiceOption line_service;  // --line-service, --line-service-lines, --line-key
  bool show_help = false;
};
// One listening address, as --telnet and the others take it.
bool ParseListen(const std::string& given, CallerKind kind, ListenOption& listen, std::string& error);

// False with a one-line reason when the command line is wrong.
bool ParseDaemonOptions(int argc, char** argv, DaemonOptions& options, std::string& error);
std::string DaemonUsage();

}  // namespace zun
