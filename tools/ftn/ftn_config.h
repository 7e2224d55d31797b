// The network sections of BOARD.INI: [ftn] (the board's addresses, origin, netmail and
// bad-mail bases, mail folders), one [uplink NAME] per linked system and one
// [area TAG] per echo area. Every value is checked; nothing is acted on from a file
// with an error.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ftn/ftn.h"
#include "shared/board_settings.h"

namespace zun {

struct FtnUplink {
  std::string name;             // the section's argument: "hub"
  FtnAddress address;
  std::string host;             // "" when this board never calls it (it calls us)
  int port = 24554;
  std::string session_password;  // binkp's; "" for an unprotected session
  std::string packet_password;   // the packet header's, up to 8 characters
};

struct FtnArea {
  std::string tag;                     // upper case
  int32_t base = 0;
  std::vector<size_t> uplinks;         // indexes into FtnConfig::uplinks
};

struct FtnConfig {
  bool configured = false;             // the board has an [ftn] section
  std::vector<FtnAddress> addresses;   // the first is the main one
  std::string origin;                  // the origin line's text, before the address
  int32_t netmail_base = -1;           // -1: none (netmail to this board goes to bad mail)
  int32_t bad_base = -1;
  std::string inbound = "FTN/INBOUND";  // host paths relative to the board directory
  std::string outbound = "FTN/OUTBOUND";
  int binkd_port = 24554;              // binkd's listening port; 0: binkd does not listen
  std::string binkd = "binkd";
  std::string sysop;                   // for binkd's handshake
  std::string board_name;              // [board] name
  std::vector<FtnUplink> uplinks;
  std::vector<FtnArea> areas;
};

// False with an error naming the file, the line and what is wrong.
bool ReadFtnConfig(const Settings& settings, FtnConfig& out, std::string& error);

// The uplink whose address this is (point included), or -1.
int FindUplink(const FtnConfig& config, const FtnAddress& address);
// The area of this tag (any case), or -1.
int FindArea(const FtnConfig& config, const std::string& tag);
// The board's address to use toward a system: the first of its zone, else the main one.
FtnAddress AkaFor(const FtnConfig& config, const FtnAddress& other);
bool IsOwnAddress(const FtnConfig& config, const FtnAddress& address);

}  // namespace zun
