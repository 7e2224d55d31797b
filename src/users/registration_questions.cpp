#include "users/registration_questions.h"

#include <cctype>
#include <string>

#include "node/node.h"
#include "shared/caller_text.h"
#include "shared/scramble.h"
#include "shared/text.h"
#include "term/term.h"
#include "users/registration_checks.h"
#include "users/users.h"

namespace zun {

namespace {

// A refused answer: its message between empty lines.
void Refuse(const std::string& message) {
  SendLine("");
  SendLine(message);
  SendLine("");
}

// Place and computer are shown to other callers: no control sequences are kept (a name
// holding any is refused instead).
std::string AskUpper(const std::string& question, size_t width) {
  return Cut(CleanCallerText(UpperStr(InputLine(question))), width);
}

std::string AskName() {
  for (;;) {
    std::string name = Cut(UpperStr(TrimBlanks(InputLine("What is your first AND last name?"))), kNameWidth);
    if (!NameHasBlank(name)) {
      Refuse("There must be a space seperating your first from your last name.");
      continue;
    }
    ShowStatusLine(name);
    if (FindUser(name) != 0) {
      SendLine("");
      SendLine("Sorry, your name duplicates a current bbs user.");
      continue;
    }
    if (IsBadName(name) || NameHasControlCharacter(name)) {
      Refuse("Only real names are allowed.");
      continue;
    }
    return name;
  }
}

std::string AskPlace() {
  for (;;) {
    std::string place =
        NormalisePlace(AskUpper("Where are you calling from? (City, State or Country):", kFromWidth));
    if (PlaceAccepted(place)) return place;
    SendLine("");
    SendLine("There must be a comma and space \", \" seperating city from state or country.");
    SendLine("Example: Warwick, RI or London, England.");
    SendLine("");
  }
}

std::string AskPhone() {
  for (;;) {
    std::string phone = Cut(InputLine("What is your voice phone number? (Format: (xxx)xxx-xxxx:"), kPhoneWidth);
    if (PhoneAccepted(phone)) return phone;
    Refuse("Phone number must be in this format: (xxx)xxx-xxxx.");
  }
}

std::string AskBirthDate() {
  for (;;) {
    std::string date = Cut(InputLine("What is your date of birth (Format: MM/DD/YY):"), kDOBWidth);
    if (BirthDateAccepted(date)) return date;
    Refuse("You must enter the birthdate in this format: MM/DD/YY.");
  }
}

std::string AskTerminal() {
  ShowTextFile("COLORS.HLP");
  std::string answer =
      InputLine("Would you like C)olor Graphics, A)scii Graphics, V)T100, or N)o Graphics:");
  if (answer.empty()) return "";
  return std::string(1, char(std::toupper(static_cast<unsigned char>(answer[0]))));
}

std::string ReadHidden() {
  EchoInput = false;
  std::string typed = InputLine("");
  EchoInput = true;
  return Cut(UpperStr(typed), kPasswordWidth);
}

// The password, asked twice until both agree; kept scrambled.
std::string AskPassword() {
  for (;;) {
    SendLine("");
    SendShort("What would you like your password to be? (20 Characters, Will not echo.): ");
    std::string scrambled = Scramble(ReadHidden(), PasswordKey);
    SendLine("");
    SendShort("Re-enter your password for verification. (20 Characters, Will not echo.): ");
    std::string again = ReadHidden();
    SendLine("");
    SendLine("");
    if (again == Unscramble(scrambled, PasswordKey)) return scrambled;
    SendLine("Passwords do not match, try again.");
    SendLine("");
  }
}

void ShowSummary(bool with_birth_date) {
  const UserRecord& u = CurrentUser;
  SendLine("1. Name     : " + u.Name);
  SendLine("2. From     : " + u.From);
  SendLine("3. Phone #  : " + u.Phone);
  SendLine("4. Computer : " + u.Computer);
  SendLine("5. Password : <concealed>");
  if (with_birth_date) SendLine("6. Birthdate: " + u.DOB);
  SendLine("");
}

}  // namespace

void AskNewUserQuestions() {
  bool ask_birth_date = !HasSwitch("/Y");
  for (;;) {
    UserRecord& u = CurrentUser;
    u.Name = AskName();
    SendLine("");
    u.From = AskPlace();
    SendLine("");
    u.Phone = AskPhone();
    if (ask_birth_date) {
      SendLine("");
      u.DOB = AskBirthDate();
      SendLine("");
    }
    u.Computer = AskUpper("What kind of computer do you have? 20 Characters maximum:", kComputerWidth);
    u.Option2 = AskTerminal();
    u.Password = AskPassword();
    ShowSummary(ask_birth_date);
    std::string answer = UpperStr(InputLine("Is all the above information correct? (Y/N):"));
    if (!answer.empty() && answer[0] == 'Y') return;
    SendLine("");
  }
}

}  // namespace zun
