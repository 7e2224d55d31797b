#include "modem/daemon_options.h"

#include "modem/proxy_header.h"
#include "modem/web_server.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <cstdlib>

namespace zun {

namespace {

constexpr uint32_t kMinSpeed = 110;
constexpr uint32_t kMaxSpeed = 921600;

// Digits only, within [min, max].
bool ParseNumber(const std::string& text, uint64_t min, uint64_t max, uint64_t& value) {
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + uint64_t(c - '0');
  }
  return value >= min && value <= max;
}

bool ParseLine(const std::string& text, LineOption& line, std::string& error) {
  line = LineOption{};
  size_t colon = text.rfind(':');
  line.path = text.substr(0, colon);
  if (colon != std::string::npos) {
    std::string speed = text.substr(colon + 1);
    if (!speed.empty() && speed.back() == '!') {
      line.report_speed_always = true;
      speed.pop_back();
    }
    uint64_t value = 0;
    if (!ParseNumber(speed, kMinSpeed, kMaxSpeed, value)) {
      error = "bad speed in --line " + text + " (a number of bps from " +
              std::to_string(kMinSpeed) + " to " + std::to_string(kMaxSpeed) + ")";
      return false;
    }
    line.speed = uint32_t(value);
  }
  if (line.path.empty()) {
    error = "--line needs a socket path";
    return false;
  }
  return true;
}

}  // namespace

bool ParseListen(const std::string& given, CallerKind kind, ListenOption& listen,
                 std::string& error) {
  listen = ListenOption{};
  listen.kind = kind;
  listen.charset = kind == CallerKind::kRaw   ? Charset::kCp437
                   : kind == CallerKind::kWeb ? Charset::kUtf8  // what the page's terminal decodes
                                             : Charset::kAuto;
  std::string text = given;
  // Words after the port, any order: ":proxy", ":per-address=N", ":rate=M" (and the
  // character set, below).
  for (;;) {
    size_t colon = text.rfind(':');
    if (colon == std::string::npos) break;
    std::string word = text.substr(colon + 1);
    size_t eq = word.find('=');
    std::string key = word.substr(0, eq);
    if (word == "proxy") {
      listen.proxy = true;
    } else if (eq != std::string::npos && (key == "per-address" || key == "rate")) {
      uint64_t n = 0;
      if (!ParseNumber(word.substr(eq + 1), 0, 100000, n)) {
        error = "bad count in " + given + " (" + key + "=0 to 100000)";
        return false;
      }
      (key == "rate" ? listen.rate : listen.per_address) = int(n);
    } else {
      break;
    }
    text.resize(colon);
  }
  size_t last = text.rfind(':');
  if (last != std::string::npos && last + 1 < text.size() &&
      !std::isdigit(static_cast<unsigned char>(text[last + 1]))) {
    if (!ParseCharset(text.substr(last + 1), listen.charset)) {
      error = "bad character set in " + given + " (cp437 or utf8)";
      return false;
    }
    text = text.substr(0, last);
  }
  std::string port = text;
  size_t colon = text.rfind(':');
  if (colon != std::string::npos) {
    std::string address = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
      address = address.substr(1, address.size() - 2);
    if (address.empty()) {
      error = "empty address in " + given;
      return false;
    }
    listen.address = address;
  }
  uint64_t value = 0;
  if (!ParseNumber(port, 0, 65535, value)) {
    error = "bad port in " + given + " (0 to 65535)";
    return false;
  }
  listen.port = uint16_t(value);
  return true;
}

const char* CallerKindName(CallerKind kind) {
  switch (kind) {
    case CallerKind::kTelnet: return "telnet";
    case CallerKind::kRaw: return "raw";
    case CallerKind::kSsh: return "ssh";
    case CallerKind::kWeb: return "web";
    case CallerKind::kRlogin: return "rlogin";
  }
  return "?";
}

std::string ListenOption::Label() const {
  std::string name = CallerKindName(kind);
  return tls ? name + "s" : name;
}

std::string DaemonUsage() {
  return "usage: zunmodem [--line PATH[:SPEED[!]]]... [--telnet [ADDR:]PORT[:CHARSET]]...\n"
         "                [--ssh [ADDR:]PORT[:CHARSET]]... [--raw [ADDR:]PORT[:CHARSET]]...\n"
         "                [--ssh-key FILE] [--log FILE] [--per-address N] [--rate M]\n"
         "                [--web [ADDR:]PORT]... [--board-name NAME] [--board-name-file FILE]\n"
         "                [--no-answer-rings N]\n"
         "                [--rlogin [ADDR:]PORT[:CHARSET]]... [--telnets [ADDR:]PORT[:CHARSET]]...\n"
         "                [--webs [ADDR:]PORT]... [--tls-cert FILE --tls-key FILE]\n"
         "                [--web-name NAME]...\n"
         "                [--trusted-proxy ADDR[/BITS]]... (a listener's port may end in :proxy)\n"
         "                [--login-failures N] [--login-window MINUTES] [--login-block MINUTES]\n"
         "                [--connections N] [--connections-per-address N] [--ipv6-prefix BITS]\n"
         "                [--negotiation-wait SECONDS]\n"
         "  --line PATH[:SPEED]  a line: its UART socket PATH; CONNECT reports SPEED\n"
         "                       (default 19200), at most the UART's speed unless\n"
         "                       SPEED ends in '!'\n"
         "  --telnet [ADDR:]PORT take telnet callers (ADDR default 127.0.0.1)\n"
         "  --ssh [ADDR:]PORT    take SSH callers (any user name, any or no password:\n"
         "                       the board's own login asks)\n"
         "  --raw [ADDR:]PORT    take raw TCP callers\n"
         "  --rlogin [ADDR:]PORT take rlogin callers (the name the client sends is typed\n"
         "                       at the board's name prompt; the password is asked)\n"
         "  --web [ADDR:]PORT    serve a terminal page to web browsers; each page's\n"
         "                       WebSocket is a call, always in UTF-8\n"
         "  --board-name NAME    the board's name on that page (default ZUN)\n"
         "  --web-name NAME      a host name the web page is reached by (repeatable);\n"
         "                       a request for any other name is refused (403): only IP\n"
         "                       addresses, localhost and these names are answered\n"
         "  --board-name-file FILE  the name from FILE's first line instead, read again\n"
         "                       on SIGHUP\n"
         "  :per-address=N :rate=M  after a port: this listener's own limits, counted\n"
         "                       apart from the other listeners'\n"
         "  :proxy               after a port (and CHARSET): connections from a trusted\n"
         "                       proxy start with a PROXY header (v1 or v2) naming the caller\n"
         "  --trusted-proxy ADDR[/BITS]  a proxy whose PROXY headers and X-Forwarded-For\n"
         "                       (web) are believed (repeatable)\n"
         "  --telnets [ADDR:]PORT telnet over TLS (992 by convention)\n"
         "  --webs [ADDR:]PORT   the web page over HTTPS, its calls over WSS\n"
         "  --tls-cert FILE --tls-key FILE  their certificate (chain) and key, PEM, read\n"
         "                       again on SIGHUP; without them a self-signed pair is made\n"
         "                       at first start (zunmodem_tls_cert.pem, zunmodem_tls_key.pem)\n"
         "  :CHARSET             after a port: cp437 (bytes as they are, raw's default)\n"
         "                       or utf8; telnet and SSH otherwise choose per call\n"
         "                       from the client's terminal type\n"
         "  --ssh-key FILE       the SSH host key, made on first start (default\n"
         "                       zunmodem_host_key)\n"
         "  --log FILE           the call log (default zunmodem.log), opened again on\n"
         "                       SIGHUP (after logrotate moved it); calls go on\n"
         "  --per-address N      calls at once from one address (default 2; 0: any)\n"
         "  --rate M             connections a minute from one address (default 10; 0: any)\n"
         "  --no-answer-rings N  send an unanswered caller off after N rings (default 10)\n"
         "  --negotiation-wait SECONDS  a telnet caller rings a line once its client has\n"
         "                       answered or sent anything (over TLS too); one silent\n"
         "                       this long is closed, no line rung. A raw caller rings\n"
         "                       at once and is let go when it has said nothing this\n"
         "                       long after the board last spoke to it (default 10)\n"
         "  --connections N      connections one listener holds at once, handshakes and\n"
         "                       page loads included (default 1024; 0: any)\n"
         "  --connections-per-address N  of them from one address (default 16; 0: any)\n"
         "  --ipv6-prefix BITS   IPv6 callers sharing this prefix count as one address\n"
         "                       (default 64; 128: each address alone)\n"
         "  --login-failures N   refuse an address after N failed logins (a node's wrong\n"
         "                       passwords) within --login-window MINUTES (default 3 in\n"
         "                       10) for --login-block MINUTES (default 30); 0: never\n"
         + std::string(kLineServiceUsage) +
         "The listening ports form one hunt group over the lines in the order given.\n"
         "ZUN_PACE=1 paces the UART's side at its programmed speed (and the connect speed during a call,\n"
         "but not while a transfer program runs) and the caller's at the connect speed.\n";
}

bool ParseDaemonOptions(int argc, char** argv, DaemonOptions& options, std::string& error) {
  options = DaemonOptions{};
  std::string given_tls_file;  // which of --tls-cert and --tls-key came ("both")
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      options.show_help = true;
      return true;
    }
    std::string value;
    size_t eq = arg.find('=');
    std::string name = arg.substr(0, eq);
    static const char* const kNames[] = {"--line", "--telnet", "--raw", "--ssh", "--no-answer-rings",
                                         "--log", "--ssh-key", "--per-address", "--rate", "--web",
                                         "--board-name", "--board-name-file", "--rlogin", "--telnets", "--webs", "--tls-cert", "--tls-key",
                                         "--login-failures", "--login-window", "--trusted-proxy",
                                         "--login-block", "--web-name", "--negotiation-wait", "--connections", "--connections-per-address",
                                         "--ipv6-prefix"};
    if (std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames) &&
        !IsLineServiceOptionName(name)) {
      error = "unknown option " + arg;
      return false;
    }
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      error = name + " needs a value";
      return false;
    }
    if (IsLineServiceOptionName(name)) {
      if (!ParseLineServiceOption(name, value, options.line_service, error)) return false;
    } else if (name == "--line") {
      LineOption line;
      if (!ParseLine(value, line, error)) return false;
      for (const LineOption& other : options.lines) {
        if (other.path == line.path) {
          error = "line " + line.path + " given twice";
          return false;
        }
      }
      options.lines.push_back(line);
    } else if (name == "--no-answer-rings") {
      uint64_t n = 0;
      if (!ParseNumber(value, 1, 255, n)) {
        error = "bad ring count " + value + " (1 to 255)";
        return false;
      }
      options.no_answer_rings = int(n);
    } else if (name == "--login-failures" || name == "--login-window" || name == "--login-block") {
      uint64_t n = 0;
      uint64_t min = name == "--login-failures" ? 0 : 1;
      if (!ParseNumber(value, min, 100000, n)) {
        error = "bad number " + value + " for " + name + " (" + std::to_string(min) + " to 100000)";
        return false;
      }
      (name == "--login-failures" ? options.login_failures
       : name == "--login-window" ? options.login_window_minutes
                                  : options.login_block_minutes) = int(n);
    } else if (name == "--board-name") {
      if (value.empty()) {
        error = "--board-name needs a name";
        return false;
      }
      options.board_name = value;
    } else if (name == "--trusted-proxy") {
      TrustedProxy proxy;
      if (!ParseTrustedProxy(value, proxy, error)) {
        error = "--trusted-proxy: " + error;
        return false;
      }
      options.trusted_proxies.push_back(proxy);
    } else if (name == "--web-name") {
      std::string host;
      if (!ParseWebName(value, host)) {
        error = "bad --web-name " + value + " (a host name, no port: bbs.example.org)";
        return false;
      }
      options.web_names.push_back(host);
    } else if (name == "--board-name-file") {
      options.board_name_file = value;
    } else if (name == "--log" || name == "--ssh-key" || name == "--tls-cert" || name == "--tls-key") {
      if (value.empty()) {
        error = name + " needs a file name";
        return false;
      }
      (name == "--log"        ? options.log_path
       : name == "--ssh-key"  ? options.ssh_key_path
       : name == "--tls-cert" ? options.tls_cert_path
                              : options.tls_key_path) = value;
      if (name == "--tls-cert" || name == "--tls-key") {
        if (given_tls_file.empty()) given_tls_file = name;
        else if (given_tls_file != name) given_tls_file = "both";
      }
    } else if (name == "--connections" || name == "--connections-per-address" || name == "--ipv6-prefix") {
      uint64_t n = 0;
      uint64_t min = name == "--ipv6-prefix" ? 1 : 0, max = name == "--ipv6-prefix" ? 128 : 1000000;
      if (!ParseNumber(value, min, max, n)) {
        error = "bad number " + value + " for " + name + " (" + std::to_string(min) + " to " + std::to_string(max) + ")";
        return false;
      }
      (name == "--connections"             ? options.connections
       : name == "--connections-per-address" ? options.connections_per_address
                                             : options.ipv6_prefix) = int(n);
    } else if (name == "--negotiation-wait") {
      uint64_t n = 0;
      if (!ParseNumber(value, 1, 3600, n)) {
        error = "bad number " + value + " for --negotiation-wait (1 to 3600 seconds)";
        return false;
      }
      options.negotiation_wait_seconds = int(n);
    } else if (name == "--per-address" || name == "--rate") {
      uint64_t n = 0;
      if (!ParseNumber(value, 0, 100000, n)) {
        error = "bad count " + value + " for " + name + " (0 to 100000)";
        return false;
      }
      (name == "--rate" ? options.rate : options.per_address) = int(n);
    } else {
      ListenOption listen;
      CallerKind kind = name == "--telnet" || name == "--telnets" ? CallerKind::kTelnet
                        : name == "--ssh"  ? CallerKind::kSsh
                        : name == "--web" || name == "--webs" ? CallerKind::kWeb
                        : name == "--rlogin" ? CallerKind::kRlogin
                                           : CallerKind::kRaw;
      if (!ParseListen(value, kind, listen, error)) return false;
      listen.tls = name == "--telnets" || name == "--webs";
      options.listeners.push_back(listen);
    }
  }
  if (options.lines.empty()) {
    error = "no line given (at least one --line PATH)";
    return false;
  }
  if (!given_tls_file.empty() && given_tls_file != "both") {
    error = std::string(given_tls_file == "--tls-cert" ? "--tls-cert needs --tls-key" : "--tls-key needs --tls-cert") +
            " (the certificate and its key)";
    return false;
  }
  options.tls_files_given = given_tls_file == "both";
  for (const ListenOption& listen : options.listeners) {
    if (listen.proxy && options.trusted_proxies.empty()) {
      error = "a :proxy listener needs --trusted-proxy ADDR (the proxies whose headers are believed)";
      return false;
    }
  }
  return true;
}

}  // namespace zun
