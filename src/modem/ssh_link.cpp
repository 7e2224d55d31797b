// One SSH connection, driven without blocking from zunmodem's poll loop: the key
// exchange step by step, then libssh's packet handling whenever the socket is ready.
// Caller data is taken from the channel only while the modem wants it, so the SSH
// window holds a fast client back as TCP does for telnet.
#include "modem/ssh_link.h"

#include <libssh/callbacks.h>
#include <libssh/libssh.h>
#include <libssh/server.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "modem/call_log.h"
#include "modem/caller_session.h"

namespace zun {

struct SshServer {
  ssh_bind bind = nullptr;  // made at the first SSH call (BindSshServer)
  std::string key_path;
  std::string error;  // why the keys could not be taken, for each call refused for it
};

namespace {
bool BindSshServer(SshServer& server);
}

namespace {

constexpr size_t kReadBytes = 16384;


class SshLink final : public CallerLink {
 public:
  SshLink(SshServer& server, int fd) : fd_(fd) {
    if (!server.bind && !BindSshServer(server)) {
      ModemLog("ssh: a call is refused: " + server.error);
      close_fd_ = true;  // no session to close it
      gone_ = true;
      return;
    }
    session_ = ssh_new();
    if (!session_ || ssh_bind_accept_fd(server.bind, session_, fd) != SSH_OK) {
      note = "ssh: cannot take the connection";
      if (!session_) close(fd);
      gone_ = true;
      return;
    }
    ssh_callbacks_init(&server_callbacks_);
    server_callbacks_.userdata = this;
    server_callbacks_.auth_none_function = [](ssh_session, const char*, void*) -> int {
      return SSH_AUTH_SUCCESS;
    };
    server_callbacks_.auth_password_function = [](ssh_session, const char*, const char*, void*) -> int {
      return SSH_AUTH_SUCCESS;
    };
    server_callbacks_.channel_open_request_session_function = [](ssh_session, void* self) {
      return static_cast<SshLink*>(self)->OpenChannel();
    };
    ssh_set_server_callbacks(session_, &server_callbacks_);
    ssh_set_auth_methods(session_, SSH_AUTH_METHOD_NONE | SSH_AUTH_METHOD_PASSWORD);
    ssh_set_blocking(session_, 0);
    event_ = ssh_event_new();
    KeyExchange();
  }

  ~SshLink() override {
    if (event_ && in_event_) ssh_event_remove_session(event_, session_);
    if (event_) ssh_event_free(event_);
    if (channel_) ssh_channel_free(channel_);
    if (session_) {
      ssh_disconnect(session_);
      ssh_free(session_);  // closes the socket
    }
    if (close_fd_) close(fd_);
  }

  int Fd() const override { return fd_; }

  short PollEvents(bool) const override {
    short events = POLLIN;
    if (session_ && (ssh_get_poll_flags(session_) & SSH_WRITE_PENDING)) events |= POLLOUT;
    if (!out_.empty() && channel_ && ssh_channel_window_size(channel_) > 0) events |= POLLOUT;
    return events;
  }

  bool Service(short revents, bool want_data, std::string& data) override {
    if (gone_) return false;
    if (!kex_done_) {
      KeyExchange();
    } else if (revents != 0) {
      if (ssh_event_dopoll(event_, 0) == SSH_ERROR) Lost();
    }
    if (gone_) return false;
    if (want_data && channel_) {
      char buf[kReadBytes];
      int n = ssh_channel_read_nonblocking(channel_, buf, sizeof buf, 0);
      if (n > 0) data.append(buf, size_t(n));
      if (n == SSH_ERROR) Lost();
    }
    if (!Flush()) return false;
    // Data libssh holds for us, looked at here only: outside Service the link never
    // lets libssh handle packets, whose callbacks would then go unnoticed.
    has_input_ = channel_ && ssh_channel_poll(channel_, 0) > 0;
    // The client's end of the channel: gone once what it sent has been taken and
    // what we said has left (our own close does not count: a goodbye must arrive).
    bool unsent = ssh_get_poll_flags(session_) & SSH_WRITE_PENDING;
    if ((remote_eof_ || remote_closed_) && !HasInput() && !unsent) Lost();
    if (session_ && !ssh_is_connected(session_)) Lost();
    return !gone_;
  }

  void Send(const std::string& bytes) override { out_ += bytes; }

  bool Flush() override {
    if (gone_) return false;
    if (!channel_ || !ready_) return true;
    while (!out_.empty()) {
      if (ssh_get_poll_flags(session_) & SSH_WRITE_PENDING) break;  // libssh still holds some
      uint32_t window = ssh_channel_window_size(channel_);
      if (window == 0) break;
      size_t n = std::min<size_t>({out_.size(), window, 32768});
      int written = ssh_channel_write(channel_, out_.data(), uint32_t(n));
      if (written == SSH_ERROR) {
        Lost();
        return false;
      }
      if (written <= 0) break;
      out_.erase(0, size_t(written));
    }
    if (closing_ && out_.empty() && !eof_sent_) {
      ssh_channel_send_eof(channel_);
      ssh_channel_close(channel_);
      eof_sent_ = true;
    }
    return true;
  }

  size_t Backlog() const override { return out_.size(); }

  void CloseAfterFlush() override {
    closing_ = true;
    // Without a channel there is nothing to say goodbye on; words queued for one (a
    // refused caller's line) wait for its shell request, as an SSH client shows only
    // what comes on the channel.
    if (!ready_ && out_.empty()) Lost();
  }

  bool Ready() const override { return ready_; }
  bool HasInput() const override { return has_input_; }

 private:
  void KeyExchange() {
    int rc = ssh_handle_key_exchange(session_);
    if (rc == SSH_AGAIN) return;
    if (rc != SSH_OK) {
      note = std::string("ssh: ") + ssh_get_error(session_);
      Lost();
      return;
    }
    kex_done_ = true;
    ssh_event_add_session(event_, session_);
    in_event_ = true;
  }

  void Lost() { gone_ = true; }

  ssh_channel OpenChannel() {
    if (channel_) return nullptr;  // one call per connection
    channel_ = ssh_channel_new(session_);
    if (!channel_) return nullptr;
    ssh_callbacks_init(&channel_callbacks_);
    channel_callbacks_.userdata = this;
    channel_callbacks_.channel_pty_request_function =
        [](ssh_session, ssh_channel, const char* term, int width, int height, int, int, void* self) -> int {
      auto& link = *static_cast<SshLink*>(self);
      if (link.ready_) return -1;
      link.info.terminal = CleanClientName(term ? term : "");
      link.info.terminal_known = true;
      link.info.columns = width;
      link.info.rows = height;
      return 0;
    };
    channel_callbacks_.channel_pty_window_change_function =
        [](ssh_session, ssh_channel, int width, int height, int, int, void* self) -> int {
      auto& link = *static_cast<SshLink*>(self);
      link.info.columns = width;
      link.info.rows = height;
      return 0;
    };
    channel_callbacks_.channel_shell_request_function = [](ssh_session, ssh_channel, void* self) -> int {
      auto& link = *static_cast<SshLink*>(self);
      if (link.ready_) return 1;
      link.ready_ = true;
      link.info.terminal_known = true;  // no pty: no terminal type, CP437
      return 0;
    };
    channel_callbacks_.channel_exec_request_function =
        [](ssh_session, ssh_channel, const char*, void* self) -> int {
      static_cast<SshLink*>(self)->note = "ssh: exec request refused";
      return 1;
    };
    channel_callbacks_.channel_subsystem_request_function =
        [](ssh_session, ssh_channel, const char* name, void* self) -> int {
      static_cast<SshLink*>(self)->note = "ssh: subsystem " + CleanClientName(name ? name : "") + " refused";
      return 1;
    };
    channel_callbacks_.channel_eof_function = [](ssh_session, ssh_channel, void* self) {
      static_cast<SshLink*>(self)->remote_eof_ = true;
    };
    channel_callbacks_.channel_close_function = [](ssh_session, ssh_channel, void* self) {
      static_cast<SshLink*>(self)->remote_closed_ = true;
    };
    channel_callbacks_.channel_env_request_function =
        [](ssh_session, ssh_channel, const char*, const char*, void*) -> int { return 1; };
    ssh_set_channel_callbacks(channel_, &channel_callbacks_);
    return channel_;
  }

  int fd_;
  ssh_session session_ = nullptr;
  ssh_event event_ = nullptr;
  ssh_channel channel_ = nullptr;
  ssh_server_callbacks_struct server_callbacks_{};
  ssh_channel_callbacks_struct channel_callbacks_{};
  std::string out_;
  bool kex_done_ = false;
  bool in_event_ = false;
  bool ready_ = false;
  bool closing_ = false;
  bool eof_sent_ = false;
  bool remote_eof_ = false;
  bool remote_closed_ = false;
  bool gone_ = false;
  bool close_fd_ = false;
  bool has_input_ = false;
};

}  // namespace

namespace {

// The host key of one type at path, made there when there is none. Written under a
// private umask and renamed into place, so the key is never readable by others, not
// even for a moment, and never half written.
ssh_key LoadOrMakeHostKey(const std::string& path, ssh_keytypes_e type, int bits, std::string& error,
                          std::string& notice) {
  ssh_key key = nullptr;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (ssh_pki_generate(type, bits, &key) != SSH_OK) {
      error = "cannot make an SSH host key";
      return nullptr;
    }
    std::string temporary = path + ".new";
    mode_t old_mask = umask(077);
    int rc = ssh_pki_export_privkey_file(key, nullptr, nullptr, nullptr, temporary.c_str());
    umask(old_mask);
    if (rc != SSH_OK || chmod(temporary.c_str(), 0600) != 0 || rename(temporary.c_str(), path.c_str()) != 0) {
      unlink(temporary.c_str());
      ssh_key_free(key);
      error = "cannot write the SSH host key " + path;
      return nullptr;
    }
    notice = "made a new SSH host key in " + path;
    return key;
  }
  if (ssh_pki_import_privkey_file(path.c_str(), nullptr, nullptr, nullptr, &key) != SSH_OK) {
    error = "cannot read the SSH host key " + path;
    return nullptr;
  }
  if (ssh_key_type(key) != type) {
    ssh_key_free(key);
    error = "the SSH host key " + path + " is not of type " + ssh_key_type_to_char(type);
    return nullptr;
  }
  if (st.st_mode & 077) notice = "the SSH host key " + path + " may be read by others: chmod 600 it";
  return key;
}

// Only SHA-2 signatures, key exchanges and MACs: SHA-1 is refused throughout.
constexpr char kHostKeyAlgorithms[] = "ssh-ed25519,rsa-sha2-512,rsa-sha2-256";
constexpr char kKeyExchanges[] =
    "curve25519-sha256,curve25519-sha256@libssh.org,ecdh-sha2-nistp256,ecdh-sha2-nistp384,"
    "ecdh-sha2-nistp521,diffie-hellman-group18-sha512,diffie-hellman-group16-sha512,"
    "diffie-hellman-group14-sha256";
constexpr char kMacs[] =
    "hmac-sha2-256-etm@openssh.com,hmac-sha2-512-etm@openssh.com,hmac-sha2-256,hmac-sha2-512";

}  // namespace

std::string RsaHostKeyPath(const std::string& key_path) { return key_path + "_rsa"; }

namespace {

// The host keys loaded into a new bind, with SHA-1 refused throughout; false with
// server.error when they cannot be.
bool BindSshServer(SshServer& server) {
  std::string ignored;
  const std::string& key_path = server.key_path;
  ssh_key ed25519 = LoadOrMakeHostKey(key_path, SSH_KEYTYPE_ED25519, 0, server.error, ignored);
  if (!ed25519) return false;
  ssh_key rsa = LoadOrMakeHostKey(RsaHostKeyPath(key_path), SSH_KEYTYPE_RSA, kRsaHostKeyBits, server.error, ignored);
  if (!rsa) {
    ssh_key_free(ed25519);
    return false;
  }
  ssh_bind bind = ssh_bind_new();
  // The bind owns a key once it took it; one it refused is still ours to free.
  bool ed_taken = bind && ssh_bind_options_set(bind, SSH_BIND_OPTIONS_IMPORT_KEY, ed25519) == SSH_OK;
  bool rsa_taken = ed_taken && ssh_bind_options_set(bind, SSH_BIND_OPTIONS_IMPORT_KEY, rsa) == SSH_OK;
  if (!ed_taken) ssh_key_free(ed25519);
  if (!rsa_taken) ssh_key_free(rsa);
  if (!rsa_taken || ssh_bind_options_set(bind, SSH_BIND_OPTIONS_HOSTKEY_ALGORITHMS, kHostKeyAlgorithms) != SSH_OK ||
      ssh_bind_options_set(bind, SSH_BIND_OPTIONS_KEY_EXCHANGE, kKeyExchanges) != SSH_OK ||
      ssh_bind_options_set(bind, SSH_BIND_OPTIONS_HMAC_C_S, kMacs) != SSH_OK ||
      ssh_bind_options_set(bind, SSH_BIND_OPTIONS_HMAC_S_C, kMacs) != SSH_OK) {
    if (bind) ssh_bind_free(bind);
    server.error = "cannot use the SSH host keys " + key_path + " and " + RsaHostKeyPath(key_path);
    return false;
  }
  server.bind = bind;
  server.error.clear();
  return true;
}

// A key file that is there: readable by us, and said when others may read it too.
bool CheckHostKeyFile(const std::string& path, std::string& error, std::string& notice) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || access(path.c_str(), R_OK) != 0) {
    error = "cannot read the SSH host key " + path;
    return false;
  }
  if (st.st_mode & 077) {
    notice += (notice.empty() ? "" : "; ") + std::string("the SSH host key ") + path +
              " may be read by others: chmod 600 it";
  }
  return true;
}

}  // namespace

// Keys made on a first start are loaded at once (they were just made). Keys that are
// there are only checked now and loaded at the first SSH call: reading them brings in
// most of the crypto library, megabytes a bank without SSH callers never needs.
SshServer* StartSshServer(const std::string& key_path, std::string& error, std::string& notice) {
  auto* server = new SshServer;
  server->key_path = key_path;
  struct stat st;
  bool both_there = stat(key_path.c_str(), &st) == 0 && stat(RsaHostKeyPath(key_path).c_str(), &st) == 0;
  if (both_there) {
    if (CheckHostKeyFile(key_path, error, notice) && CheckHostKeyFile(RsaHostKeyPath(key_path), error, notice))
      return server;
    StopSshServer(server);
    return nullptr;
  }
  std::string ed_notice, rsa_notice;
  ssh_key made = LoadOrMakeHostKey(key_path, SSH_KEYTYPE_ED25519, 0, error, ed_notice);
  ssh_key made_rsa = made ? LoadOrMakeHostKey(RsaHostKeyPath(key_path), SSH_KEYTYPE_RSA, kRsaHostKeyBits, error, rsa_notice)
                          : nullptr;
  if (made) ssh_key_free(made);
  if (made_rsa) ssh_key_free(made_rsa);
  notice = ed_notice;
  if (!rsa_notice.empty()) notice += (notice.empty() ? "" : "; ") + rsa_notice;
  if (!made || !made_rsa || !BindSshServer(*server)) {
    if (error.empty()) error = server->error;
    StopSshServer(server);
    return nullptr;
  }
  return server;
}

void StopSshServer(SshServer* server) {
  if (!server) return;
  if (server->bind) ssh_bind_free(server->bind);
  delete server;
}

std::unique_ptr<CallerLink> MakeSshLink(SshServer& server, int fd) {
  return std::make_unique<SshLink>(server, fd);
}

}  // namespace zun
