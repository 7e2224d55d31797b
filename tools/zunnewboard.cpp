// zunnewboard: makes a complete starter board in a directory, or adds what is missing
// to one (new nodes' files); a sysop's existing files are never overwritten.
//   zunnewboard DIR [--nodes N] [--sysop NAME] [--password PW] [--data BOARD_DATA_DIR]
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shared/first_password.h"
#include "tools/board_files.h"

#ifndef ZUN_BOARD_DATA
// Used when the build doesn't define the path itself; --data replaces it at run time.
#define ZUN_BOARD_DATA "board"
#endif

int main(int argc, char** argv) {
  // The user file, the configuration (console passwords) and the first password are
  // the sysop's alone; so is everything else the board's owner makes here.
  umask(077);
  zun::BoardOptions options;
  options.data_dir = ZUN_BOARD_DATA;
  bool ok = true;
  for (int i = 1; i < argc && ok; ++i) {
    std::string a = argv[i];
    if (a == "--nodes" && i + 1 < argc) options.nodes = std::atoi(argv[++i]);
    else if (a == "--data" && i + 1 < argc) options.data_dir = argv[++i];
    else if (a == "--sysop" && i + 1 < argc) options.sysop_name = argv[++i];
    else if (a == "--password" && i + 1 < argc) options.password = argv[++i];
    else if (!a.empty() && a[0] != '-' && options.directory.empty()) options.directory = a;
    else ok = false;
  }
  if (!ok || options.directory.empty() || options.nodes < 1 || options.nodes > 999 ||
      options.password.size() > 20) {
    std::fprintf(stderr,
                 "usage: zunnewboard DIR [--nodes N (1-999)] [--sysop NAME] [--password PW (at most 20)]\n"
                 "                       [--data BOARD_DATA_DIR]\n");
    return 2;
  }
  zun::BoardResult result;
  std::string error;
  if (!zun::CreateBoard(options, &result, &error)) {
    std::fprintf(stderr, "zunnewboard: %s\n", error.c_str());
    return 1;
  }
  std::printf("Board in %s ready for %d node(s).\n", options.directory.c_str(), options.nodes);
  if (result.user_file_made) {
    std::printf("The sysop's account is record 1: name %s, password %s (change it with useredit).\n",
                result.sysop_name.c_str(), result.password.c_str());
    if (options.password.empty())
      std::printf("It is kept in %s/%s (readable by you only) until you change it.\n",
                  options.directory.c_str(), zun::kFirstPasswordFile);
  }
  return 0;
}
