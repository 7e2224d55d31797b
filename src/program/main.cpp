#include <string>
#include <vector>

#include "program/startup.h"

int main(int argc, char** argv) {
  std::vector<std::string> parameters(argv + 1, argv + argc);
  zun::RunNode(parameters);
}
