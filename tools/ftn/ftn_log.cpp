// zunftn's log: each line to stderr and, stamped, to FTN/ZUNFTN.LOG.
#include <cstdio>
#include <ctime>
#include <iostream>

#include "pc/dosfs.h"
#include "tools/ftn/tosser.h"

namespace zun {

void FtnLog(const std::string& line) {
  std::cerr << "zunftn: " << line << "\n";
  std::FILE* f = std::fopen(HostPath(kFtnLogFile).c_str(), "ab");
  if (!f) return;
  std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
  std::fprintf(f, "%s %s\n", stamp, line.c_str());
  std::fclose(f);
}

}  // namespace zun
