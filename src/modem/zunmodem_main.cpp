// zunmodem: the virtual modem bank. See daemon_options.h for the command line.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "modem/daemon.h"
#include "modem/line_service.h"
#include "modem/ssh_link.h"
#include "modem/tls_stream.h"
#include "modem/web_server.h"

namespace {

int g_stop_write_fd = -1;
int g_reopen_write_fd = -1;

void OnStopSignal(int) {
  char c = 1;
  ssize_t ignored = write(g_stop_write_fd, &c, 1);
  (void)ignored;
}

void OnReopenSignal(int) {
  char c = 1;
  ssize_t ignored = write(g_reopen_write_fd, &c, 1);
  (void)ignored;
}

bool InstallSignals(zun::Daemon& daemon) {
  int fds[2], reopen[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0 || pipe2(reopen, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  daemon.stop_fd = fds[0];
  g_stop_write_fd = fds[1];
  daemon.reopen_fd = reopen[0];
  g_reopen_write_fd = reopen[1];
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  // SIGHUP is logrotate's and certbot's: the log is opened again and the TLS
  // certificate read again; the calls go on.
  struct sigaction hup {};
  hup.sa_handler = OnReopenSignal;
  sigemptyset(&hup.sa_mask);
  sigaction(SIGHUP, &hup, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a caller vanishing mid-write is an error return, not death
  return true;
}

// Each line holds its socket, its UART and a caller (a few more while a call is set up):
// a bank of hundreds of lines needs more descriptors than the usual soft limit of 1024,
// so the soft limit goes up to the hard one.
void RaiseDescriptorLimit(size_t lines) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  rlim_t wanted = rlim_t(lines) * 4 + 64;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted)
    std::fprintf(stderr, "zunmodem: %zu lines may need %llu descriptors; the limit is %llu (ulimit -n)\n",
                 lines, static_cast<unsigned long long>(wanted),
                 static_cast<unsigned long long>(limit.rlim_cur));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zun;
  DaemonOptions options;
  std::string error;
  if (!ParseDaemonOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "zunmodem: %s\n%s", error.c_str(), DaemonUsage().c_str());
    return 2;
  }
  if (options.show_help) {
    std::fputs(DaemonUsage().c_str(), stdout);
    return 0;
  }
  // ZUN_PACE=1: bytes move no faster than the line speeds, as on real wires.
  const char* pace = std::getenv("ZUN_PACE");
  const bool pacing = pace && std::string(pace) == "1";
  RaiseDescriptorLimit(options.lines.size());
  Daemon daemon;
  if (!InstallSignals(daemon)) {
    std::perror("zunmodem: pipe");
    return 1;
  }
  for (const LineOption& opt : options.lines) {
    auto line = std::make_unique<Line>();
    line->option = opt;
    ModemSettings settings;
    settings.connect_speed = opt.speed;
    settings.report_speed_always = opt.report_speed_always;
    settings.no_answer_rings = options.no_answer_rings;
    InitModem(line->modem, settings);
    line->sent_status = ModemStatusBits(line->modem);
    // The node's UART receives at its programmed speed itself and a program bridged to
    // its line reads as fast as it takes the bytes, so the modem hands them over as they
    // come: a slow reader holds the caller back through the socket. ZUN_PACE paces both
    // sides here too, the UART's at its programmed speed, the caller's at the connect one.
    line->uart_pace.enabled = pacing;
    line->caller_pace.enabled = pacing;
    daemon.lines.push_back(std::move(line));
  }
  for (const ListenOption& opt : options.listeners) {
    Listener listener;
    listener.option = opt;
    daemon.listeners.push_back(listener);
  }
  SetAddressLimits(daemon, options);
  daemon.trusted_proxies = options.trusted_proxies;
  daemon.presence_wait_ms = int64_t(options.negotiation_wait_seconds) * 1000;
  daemon.door.connections = options.connections;
  daemon.door.connections_per_address = options.connections_per_address;
  KeepDescriptorReserve(daemon.door);
  daemon.login_failures.failures = options.login_failures;
  daemon.login_failures.window_ms = int64_t(options.login_window_minutes) * 60000;
  daemon.login_failures.block_ms = int64_t(options.login_block_minutes) * 60000;
  if (!OpenCallLog(daemon.call_log, options.log_path, error)) {
    ModemLog(error);
    return 1;
  }
  // Released on every way out, a failed set-up included.
  std::unique_ptr<SshServer, void (*)(SshServer*)> ssh_server(nullptr, StopSshServer);
  for (const ListenOption& opt : options.listeners) {
    if (opt.kind != CallerKind::kSsh || daemon.ssh) continue;
    std::string notice;
    daemon.ssh = StartSshServer(options.ssh_key_path, error, notice);
    ssh_server.reset(daemon.ssh);
    if (!notice.empty()) ModemLog(notice);
    if (!daemon.ssh) {
      ModemLog(error);
      return 1;
    }
  }

  TlsServer tls;
  std::unique_ptr<TlsServer, void (*)(TlsServer*)> tls_holder(nullptr, [](TlsServer* t) { StopTlsServer(*t); });
  bool web_tls = false;
  for (const ListenOption& opt : options.listeners) {
    web_tls |= opt.tls && opt.kind == CallerKind::kWeb;
    if (!opt.tls || daemon.tls) continue;
    std::string notice;
    bool started = StartTlsServer(tls, options.tls_cert_path, options.tls_key_path, !options.tls_files_given,
                                  error, notice);
    if (!notice.empty()) ModemLog(notice);
    if (!started) {
      ModemLog(error);
      return 1;
    }
    daemon.tls = &tls;
    tls_holder.reset(&tls);
  }

  daemon.board_name_file = options.board_name_file;
  std::string board_name = options.board_name;
  if (!options.board_name_file.empty() && !ReadBoardNameFile(options.board_name_file, board_name, error))
    ModemLog(error + "; the web page is headed " + board_name);
  WebServer web;
  for (const ListenOption& opt : options.listeners) {
    if (opt.kind != CallerKind::kWeb || daemon.web) continue;
    if (!StartWebServer(web, board_name, web_tls ? daemon.tls : nullptr, error)) {
      ModemLog("--web: " + error);
      return 1;
    }
    web.trusted_proxies = daemon.trusted_proxies;
    web.names = options.web_names;
    daemon.web = &web;
  }

  for (auto& line : daemon.lines) {
    if (!OpenLineSocket(*line, error)) {
      ModemLog(error);
      CloseDaemon(daemon);
      return 1;
    }
    ModemLog("line " + line->option.path + " ready, CONNECT " + std::to_string(line->option.speed) +
            (line->option.report_speed_always ? " whatever the UART's speed" : ""));
  }
  for (Listener& l : daemon.listeners) {
    if (!OpenListener(l, error)) {
      ModemLog(error);
      CloseDaemon(daemon);
      return 1;
    }
  }
  // Lines for nodes on other machines: beside the loop, on the line sockets just opened.
  std::unique_ptr<LineService, void (*)(LineService*)> line_service(nullptr, StopLineService);
  if (options.line_service.enabled) {
    std::vector<std::string> paths;
    for (const LineOption& line : options.lines) paths.push_back(line.path);
    LineServiceSetup setup;
    if (ResolveLineService(options.line_service, paths, setup, error))
      line_service.reset(StartLineService(setup, error));
    if (!line_service) {
      ModemLog(error);
      CloseDaemon(daemon);
      return 1;
    }
  }
  int code = RunDaemon(daemon);
  line_service.reset();
  CloseDaemon(daemon);
  StopWebServer(web);
  daemon.web = nullptr;
  CloseCallLog(daemon.call_log);
  ModemLog(code == 0 ? "stopped" : "stopped after an error");
  return code;
}
