#include "modem_harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "node_harness.h"

namespace zun {

int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

ModemBank::ModemBank(const std::string& dir, int speed, const std::string& charset,
                     const std::vector<std::string>& extra) {
  socket_ = dir + "/line1.sock";
  port_ = FreePort();
  std::string line = socket_ + ":" + std::to_string(speed);
  std::string raw = "127.0.0.1:" + std::to_string(port_) + ":" + charset;
  telnet_port_ = FreePort();
  std::string telnet = "127.0.0.1:" + std::to_string(telnet_port_) + ":cp437";
  std::string bin = BinaryPath("src/modem/zunmodem");
  pid_ = fork();
  if (pid_ == 0) {
    int log = open((dir + "/zunmodem.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (chdir(dir.c_str()) != 0) _exit(127);  // files zunmodem makes (a TLS certificate) land there
    dup2(log, 2);
    std::string calls = dir + "/calls.log";
    std::vector<std::string> args = {bin, "--line", line, "--raw", raw, "--telnet", telnet,
                                      "--log", calls, "--per-address", "0", "--rate", "0",
                                      "--connections-per-address", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  for (int i = 0; i < 200 && access(socket_.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

ModemBank::~ModemBank() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace zun
