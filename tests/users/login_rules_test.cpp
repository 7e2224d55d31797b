// The login's and the registration's rules on their own: step conditions,
// and the questionnaire's formats.
#include <gtest/gtest.h>

#include <string>

#include "users/login_rules.h"
#include "users/registration_checks.h"

namespace zun {
namespace {

TEST(LoginRules, StepConditions) {
  struct Case {
    char step, when;
    bool called_today, novice, runs;
  } cases[] = {
      {'F', 'N', true, false, true},   {'F', 'Y', false, false, true}, {'F', 'Y', true, false, false},
      {'B', 'X', false, true, true},   {'B', 'X', false, false, false}, {'C', 'X', false, true, false},
      {'H', 0, false, false, false},   {'H', 'Q', false, false, false}, {'I', 0, true, false, true},
      {'S', 'Q', true, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LoginStepRuns(c.step, c.when, c.called_today, c.novice), c.runs)
        << c.step << " when " << (c.when ? c.when : '-') << " today " << c.called_today << " novice " << c.novice;
}

TEST(RegistrationChecks, Place) {
  struct Case {
    std::string typed, stored;
    bool accepted;
  } cases[] = {
      {"CRANSTON,RI", "CRANSTON, RI", true},
      {"CRANSTON, RI", "CRANSTON, RI", true},
      {"CRANSTON RI", "CRANSTON RI", false},
      {"A,B,C", "A, B,C", true},  // only the first comma
      {"", "", false},
      // The inserted blank pushes the 40th character out.
      {std::string(20, 'X') + "," + std::string(19, 'Y'), std::string(20, 'X') + ", " + std::string(18, 'Y'), true},
  };
  for (const Case& c : cases) {
    std::string place = NormalisePlace(c.typed);
    EXPECT_EQ(place, c.stored) << c.typed;
    EXPECT_EQ(PlaceAccepted(place), c.accepted) << c.typed;
  }
}

TEST(RegistrationChecks, PhoneAndBirthDate) {
  EXPECT_TRUE(PhoneAccepted("(401)555-1212"));
  EXPECT_FALSE(PhoneAccepted("401-555-1212"));
  EXPECT_FALSE(PhoneAccepted("(401)5551212"));
  EXPECT_FALSE(PhoneAccepted(""));
  EXPECT_TRUE(BirthDateAccepted("07/04/60"));
  EXPECT_FALSE(BirthDateAccepted("7/4/60"));
  EXPECT_FALSE(BirthDateAccepted("07-04-60"));
  EXPECT_FALSE(BirthDateAccepted("07/04"));
}

TEST(RegistrationChecks, Names) {
  EXPECT_TRUE(NameHasBlank("JOHN SMITH"));
  EXPECT_FALSE(NameHasBlank("JOHNSMITH"));
  EXPECT_FALSE(NameHasControlCharacter("JOHN O'HARA-SMITH"));
  EXPECT_FALSE(NameHasControlCharacter("JOS\x82 \x81LLER"));  // CP437 letters stay names
  // 9Bh is the 8-bit CSI and 9Dh the 8-bit OSC: refused as ESC is.
  for (char c : {'\x1a', '\x1b', '\t', '\x7f', '\x9b', '\x9d'})
    EXPECT_TRUE(NameHasControlCharacter(std::string("JOHN ") + c + "DOE")) << int(c);
}

}  // namespace
}  // namespace zun
