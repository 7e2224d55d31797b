// The table of every field of the configuration record: name, place, kind. It drives
// decoding, encoding and the sysop's text form of the file, so the layout is written once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "node/node_config.h"

namespace zun {

enum class ConfigKind { kText, kInt16, kByte, kUnused };

struct ConfigField {
  const char* name;
  int offset;      // of element 0
  ConfigKind kind;
  int size;        // Text: maximum length; Unused: byte count; others ignored
  int count;       // 1 for a single field
  int stride;      // bytes between elements
  // Element k of the field in a record (a std::string*, int16_t* or uint8_t* by kind).
  void* (*element)(NodeConfigRecord&, int k);
};

const std::vector<ConfigField>& ConfigFields();
// The field of that name ("EventTime" for the whole array), or nullptr.
const ConfigField* FindConfigField(const std::string& name);

}  // namespace zun
