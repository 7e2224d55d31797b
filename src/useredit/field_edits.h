// The 20 field edits: what each asks, how much of the answer it keeps and how it
// stores it.
#pragma once
#include <string>

#include "shared/user_record.h"

namespace zun {

constexpr int kEditableFields = 20;

struct FieldEdit {
  const char* message;
  size_t kept;  // characters of the answer kept
  void (*store)(UserRecord& user, const std::string& kept_text);
};

// Field 1 to kEditableFields.
const FieldEdit& FieldEditFor(int field);

}  // namespace zun
