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
// With check_rules, a value its field cannot work with (cnf_rules.h) is an error too;
// without, any record's dump builds it back byte for byte.
bool BuildConfigText(const std::string& text, uint8_t* record, std::string* error, bool check_rules = true);

// The value of one element ("SystemName", "EventTime[3]") as the node reads it: a text
// as it is, a number in decimal. False with a message for a field the record lacks.
bool GetConfigValue(const uint8_t* record, const std::string& key, std::string* value, std::string* error);

}  // namespace zun
