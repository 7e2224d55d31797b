// ChangeOwnInfo (menu code 2): the caller changes their own password, place, phone
// number, computer and birth date in CurrentUser, after giving the current password.
#include <string>

#include "node/node.h"
#include "shared/caller_text.h"
#include "shared/scramble.h"
#include "shared/text.h"
#include "term/term.h"
#include "users/users.h"

namespace zun {
namespace {

struct OwnField {
  const char* key;
  std::string UserRecord::*field;
  size_t width;
};

constexpr OwnField kOwnFields[] = {
    {"P", &UserRecord::Password, kPasswordWidth},
    {"C", &UserRecord::From, kFromWidth},
    {"PH", &UserRecord::Phone, kPhoneWidth},
    {"CO", &UserRecord::Computer, kComputerWidth},
    {"D", &UserRecord::DOB, kDOBWidth},
};

const OwnField* FindOwnField(const std::string& choice) {
  for (const OwnField& f : kOwnFields)
    if (choice == f.key) return &f;
  return nullptr;
}

bool CurrentPasswordGiven() {
  SendText("\r\n");
  SendText("Enter your current password for access: ");
  EchoInput = false;
  std::string typed = Cut(UpperStr(InputLine("")), kPasswordWidth);
  EchoInput = true;
  return typed == Unscramble(CurrentUser.Password, PasswordKey);
}

void ShowOwnInfo() {
  SendText("\r\n");
  SendLine("Name: " + CurrentUser.Name);
  SendLine("From: " + CurrentUser.From);
  SendLine("Comp: " + CurrentUser.Computer);
  SendLine("Tel#: " + CurrentUser.Phone);
  SendLine("DOB : " + CurrentUser.DOB);
  SendLine("");
  SendLine("Change your P)assword, C)ity & State, PH)one Number, CO)mputer Type");
}

void StoreOwnField(const OwnField& f, const std::string& value) {
  // The record keeps passwords only in their scrambled form; the other fields are shown
  // to other callers (the node list) and keep no control sequences.
  bool password = f.field == &UserRecord::Password;
  std::string kept = Cut(password ? value : CleanCallerText(value), f.width);
  if (password) kept = Scramble(kept, PasswordKey);
  CurrentUser.*f.field = kept;
}

}  // namespace

void ChangeOwnInfo() {
  if (!CurrentPasswordGiven()) {
    SendText("\r\nAccess Denied.\r\n");
    LogLine("{*} User attempted record edit, but did not provide the correct password {*}");
    return;
  }
  SendText("\r\n");
  for (;;) {
    ShowOwnInfo();
    std::string choice = UpperStr(InputLine("D)ate of birth, or Enter=Quit:"));
    if (choice.empty()) return;
    const OwnField* field = FindOwnField(choice);
    if (!field) continue;
    SendLine("");
    std::string value =
        UpperStr(InputLine(std::string("New Information for ") + field->key + " (Enter=Quit):"));
    if (value.empty() || value == "ENTER") continue;
    StoreOwnField(*field, value);
  }
}

}  // namespace zun
