// zunnewboard: makes a complete starter board in a directory.
//   zunnewboard DIR [--nodes N] [--data BOARD_DATA_DIR]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/board_files.h"

#ifndef ZUN_BOARD_DATA
#define ZUN_BOARD_DATA "board"
#endif

int main(int argc, char** argv) {
  zun::BoardOptions options;
  options.data_dir = ZUN_BOARD_DATA;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--nodes" && i + 1 < argc) {
      options.nodes = std::atoi(argv[++i]);
    } else if (a == "--data" && i + 1 < argc) {
      options.data_dir = argv[++i];
    } else if (!a.empty() && a[0] != '-' && options.directory.empty()) {
      options.directory = a;
    } else {
      options.directory.clear();
      break;
    }
  }
  if (options.directory.empty() || options.nodes < 1 || options.nodes > 99) {
    std::fprintf(stderr, "usage: zunnewboard DIR [--nodes N (1-99)] [--data BOARD_DATA_DIR]\n");
    return 2;
  }
  std::string error;
  if (!zun::CreateBoard(options, &error)) {
    std::fprintf(stderr, "zunnewboard: %s\n", error.c_str());
    return 1;
  }
  std::printf("Starter board made in %s with %d node(s).\n", options.directory.c_str(), options.nodes);
  return 0;
}
