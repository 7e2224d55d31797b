// A questionnaire (SURVEY.SCP) played to a local caller whose answers are the second
// part of the input (one line each): the run ends, and the answer file holds only
// whole lines that start as the script's blocks do.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "fuzz_node.h"
#include "pc/keyboard.h"
#include "script/script.h"
#include "users/users.h"

using namespace zun;

namespace {

constexpr size_t kMostKeys = 400;

void TypeAnswers(const std::string& answers, size_t questions) {
  size_t keys = 0;
  for (char c : answers) {
    if (++keys > kMostKeys) break;
    StuffKey(PcKey{uint8_t(c == '\n' ? '\r' : c), 0});
  }
  // Enter for every question the answers did not reach.
  for (size_t k = 0; k <= questions; ++k) StuffKey(PcKey{'\r', 0});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = InputParts(data, size, 2);
  FuzzNode node;
  WriteScratchFile("SURVEY.SCP", parts[0]);
  CurrentUser.Name = "JOHN DOE";
  UserNumber = 1;
  size_t lines = std::count(parts[0].begin(), parts[0].end(), '\n') +
                 std::count(parts[0].begin(), parts[0].end(), '\r') + 1;
  TypeAnswers(parts[1], lines);
  try {
    RunQuestionnaire("SURVEY");
  } catch (const NodeEnded&) {
  }
  FlushKeys();
  std::ifstream in("SURVEY.ANS", std::ios::binary);
  std::stringstream answers;
  answers << in.rdbuf();
  std::string text = answers.str();
  FuzzCheck(text.empty() || text.compare(0, 5, "-----") == 0, "an answer block without its separator");
  FuzzCheck(text.empty() || text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") == 0,
            "an answer block ends inside a line");
  return 0;
}
