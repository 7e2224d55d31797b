// The sysop's text form of a node configuration file: one "Field = value" line per
// field, arrays as "EventTime[3]" (counted from 1 as the sysop counts events), texts in
// double quotes with \" \\ and \xHH escapes. Bytes the node ignores (unused ranges, the
// bytes behind a text's length) appear only when they are not zero, as hex lines
// ("Unused128 = ...", "SystemName.rest = ..."), so dump and build give back every byte.
#pragma once
#include <string>

#include "node/node_config.h"

namespace zun {

// With comments, each field (an array once) has a "#" line above it saying what it is
// and its unit or allowed values; BuildConfigText skips "#" lines and empty lines.
std::string DumpConfigText(const uint8_t* record, bool comments = false);
// Builds a record from text over the bytes already in record (zeros for a new file).
// On an error, returns false with a message naming the line; record is then unchanged.
bool BuildConfigText(const std::string& text, uint8_t* record, std::string* error);

}  // namespace zun
