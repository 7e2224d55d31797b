// The binkley-style outbound binkd sends from: a folder per zone, a .flo file per
// system listing the bundles to send (with "^": delete once sent), a .bsy file held
// while a list is changed. Bundles are ZIP files written under a temporary name and
// renamed in, so binkd never sends half of one.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tools/ftn/outbound.h"

namespace zun {
namespace fs = std::filesystem;
namespace {

std::string Hex(unsigned value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*x", digits, value);
  return buf;
}

bool SyncFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// The .bsy file of a system, made exclusively; binkd makes the same one during a
// session, so neither changes the list under the other.
struct BusyFlag {
  std::string path;
  bool held = false;
  explicit BusyFlag(std::string p) : path(std::move(p)) {
    // The flag appears with this process's number in it at once (linked in whole), so
    // a flag without a number is never one of ours cut off half made.
    std::string mine = path + "." + std::to_string(getpid());
    std::FILE* f = std::fopen(mine.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "%ld\n", long(getpid()));
    std::fclose(f);
    for (int tries = 0; tries < 300 && !held; ++tries) {
      if (link(mine.c_str(), path.c_str()) == 0) {
        held = true;
      } else if (!Stale()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    unlink(mine.c_str());
  }
  // A flag whose process is gone (killed while it held it) is removed; one that names
  // no process is stale after binkd's kill-old-bsy time.
  bool Stale() {
    std::ifstream in(path);
    long pid = 0;
    std::error_code ec;
    if (in >> pid && pid > 0) {
      if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) return false;
    } else {
      auto age = fs::file_time_type::clock::now() - fs::last_write_time(path, ec);
      if (ec || age < std::chrono::hours(12)) return false;
    }
    return unlink(path.c_str()) == 0;
  }
  ~BusyFlag() {
    if (held) unlink(path.c_str());
  }
};

}  // namespace

std::string OutboundFolder(const FtnConfig& config, const FtnAddress& to) {
  std::string folder = config.outbound;
  if (to.zone != config.addresses.front().zone) folder += "." + Hex(unsigned(to.zone), 3);
  if (to.point) folder += "/" + Hex(unsigned(to.net), 4) + Hex(unsigned(to.node), 4) + ".pnt";
  return folder;
}

std::string FlowFileBase(const FtnConfig& config, const FtnAddress& to) {
  std::string name = to.point ? Hex(unsigned(to.point), 8) : Hex(unsigned(to.net), 4) + Hex(unsigned(to.node), 4);
  return OutboundFolder(config, to) + "/" + name;
}

bool WriteBundleFile(const FtnConfig& config, const FtnAddress& to, const std::string& packet,
                     PendingBundle& out, std::string& error) {
  std::error_code ec;
  std::string folder = OutboundFolder(config, to);
  fs::create_directories(folder, ec);
  static const char* const kDays[] = {"su", "mo", "tu", "we", "th", "fr", "sa"};
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // A name no bundle in the folder has: the time, counted on where taken.
  unsigned stamp = unsigned(now);
  std::string name;
  for (;; ++stamp) {
    bool taken = false;
    std::string stem = Hex(stamp, 8) + "." + kDays[tm.tm_wday];
    for (char d = '0'; d <= '9' && !taken; ++d)
      taken = fs::exists(folder + "/" + stem + d) || fs::exists(folder + "/." + stem + d + ".tmp");
    if (!taken) {
      name = stem + "0";
      break;
    }
  }
  out.final_path = fs::absolute(folder + "/" + name).string();
  out.temp_path = fs::absolute(folder + "/." + name + ".tmp").string();
  out.flow_path = fs::absolute(FlowFileBase(config, to) + ".flo").string();
  int zerr = 0;
  zip_t* zip = zip_open(out.temp_path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
  if (!zip) {
    error = "cannot make " + out.temp_path;
    return false;
  }
  zip_source_t* source = zip_source_buffer(zip, packet.data(), packet.size(), 0);
  std::string entry = Hex(stamp, 8) + ".pkt";
  if (!source || zip_file_add(zip, entry.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
    if (source) zip_source_free(source);
    zip_discard(zip);
    error = "cannot pack the bundle";
    return false;
  }
  if (zip_close(zip) != 0) {
    error = "cannot write " + out.temp_path + " (disk full?)";
    zip_discard(zip);
    fs::remove(out.temp_path, ec);
    return false;
  }
  if (!SyncFile(out.temp_path)) {
    error = "cannot write " + out.temp_path;
    fs::remove(out.temp_path, ec);
    return false;
  }
  return true;
}

bool CompleteBundle(const PendingBundle& bundle, std::string& error) {
  std::error_code ec;
  if (fs::exists(bundle.temp_path)) {
    fs::rename(bundle.temp_path, bundle.final_path, ec);
    if (ec) {
      error = "cannot rename " + bundle.temp_path + ": " + ec.message();
      return false;
    }
  } else if (!fs::exists(bundle.final_path)) {
    return true;  // renamed, listed and already sent: binkd removed it
  }
  std::string line = "^" + bundle.final_path;
  std::string base = bundle.flow_path.substr(0, bundle.flow_path.size() - 4);
  BusyFlag busy(base + ".bsy");
  if (!busy.held) {
    error = "the outbound of " + base + " stays busy (binkd in a session?)";
    return false;
  }
  {
    std::ifstream in(bundle.flow_path);
    std::string have;
    while (std::getline(in, have))
      if (have == line || have == line + "\r") return true;  // listed before a cut-off
  }
  std::FILE* f = std::fopen(bundle.flow_path.c_str(), "ab");
  if (!f) {
    error = "cannot write " + bundle.flow_path;
    return false;
  }
  std::string text = line + "\n";
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fflush(f) == 0 && ok;
  ok = fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) error = "cannot write " + bundle.flow_path + " (disk full?)";
  return ok;
}

void RemoveStrayBundles(const FtnConfig& config) {
  std::error_code ec;
  fs::path out(config.outbound);
  fs::path parent = out.parent_path().empty() ? fs::path(".") : out.parent_path();
  for (const fs::directory_entry& d : fs::directory_iterator(parent, ec)) {
    if (!d.is_directory() || d.path().filename().string().rfind(out.filename().string(), 0) != 0) continue;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(d.path(), ec)) {
      std::string n = e.path().filename().string();
      bool temp_bundle = n.size() > 5 && n[0] == '.' && n.substr(n.size() - 4) == ".tmp";
      bool half_flag = n.find(".bsy.") != std::string::npos;  // a flag being made when killed
      if (temp_bundle || half_flag) fs::remove(e.path(), ec);
    }
  }
}

}  // namespace zun
