// The outbound's bundles, as the scan leaves them for binkd (outbound.cpp).
#pragma once
#include <string>

#include "tools/ftn/tosser.h"

namespace zun {

// A bundle written under its temporary name, to be renamed in and listed.
struct PendingBundle {
  std::string temp_path, final_path, flow_path;  // host paths, absolute
};
// The packet zipped into a new bundle for the system, under its temporary name, synced.
bool WriteBundleFile(const FtnConfig& config, const FtnAddress& to, const std::string& packet,
                     PendingBundle& out, std::string& error);
// Renames the bundle in and lists it in the .flo file, unless that was done already
// (a scan finished after a cut-off): safe to run again any number of times.
bool CompleteBundle(const PendingBundle& bundle, std::string& error);
// Temporary bundles and half-made .bsy flags a scan killed early left behind.
void RemoveStrayBundles(const FtnConfig& config);

}  // namespace zun
