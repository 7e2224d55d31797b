// zuncnf: the sysop's editor for a node configuration file ZUN<n>.CNF.
//   zuncnf dump FILE                 the file as "Field = value" lines, each field
//                                    under a comment (--bare: without them)
//   zuncnf build FILE [TEXT]         a new file from such lines (TEXT or standard input)
//   zuncnf set FILE "Field = value"  change fields of an existing file in place; a value
//                                    its field cannot hold is refused with the rule
//                                    (--unchecked, for set and build: written all the same)
//   zuncnf get FILE FIELD            one field's value ("EventTime[3]"), unquoted
//   zuncnf board [--file PATH] get SECTION KEY
//   zuncnf board [--file PATH] set SECTION KEY VALUE
//                                    BOARD.INI (default in this directory), see board_ini.h
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "shared/settings_file.h"
#include "tools/board_ini.h"
#include "tools/cnf_text.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: zuncnf dump [--bare] FILE   (--bare: no comment lines)\n"
               "       zuncnf build [--unchecked] FILE [TEXTFILE]   (text from standard input without TEXTFILE)\n"
               "       zuncnf set [--unchecked] FILE \"Field = value\" ...\n"
               "         (--unchecked, for set and build: values their field's rule refuses are written too)\n"
               "       zuncnf get FILE FIELD   (FIELD as dump names it: SystemName, EventTime[1])\n"
               "       zuncnf board [--file BOARD.INI] get SECTION KEY\n"
               "       zuncnf board [--file BOARD.INI] set SECTION KEY VALUE   (checked before it is written)\n");
  return 2;
}

bool ReadAll(std::istream& in, std::string* out) {
  out->assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

// Reads one record from the start of the file. After a short read the buffer may be partly filled,
// so callers must stop on false.
bool ReadRecord(const char* path, uint8_t* record) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "zuncnf: cannot open %s\n", path);
    return false;
  }
  in.read(reinterpret_cast<char*>(record), zun::kNodeConfigSize);
  if (in.gcount() != std::streamsize(zun::kNodeConfigSize)) {
    std::fprintf(stderr, "zuncnf: %s is shorter than one %zu-byte record\n", path,
                 zun::kNodeConfigSize);
    return false;
  }
  return true;
}

// Writes the record to a neighbouring .tmp file and renames it over the target, so the old file
// stays in place while the new one is being written.
bool WriteRecord(const char* path, const uint8_t* record) {
  std::string temp = std::string(path) + ".tmp";
  {
    // The inner block closes the stream, which flushes its buffer, before the rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(record), zun::kNodeConfigSize);
    if (!out) {
      std::fprintf(stderr, "zuncnf: cannot write %s\n", temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path) != 0) {
    std::fprintf(stderr, "zuncnf: cannot replace %s\n", path);
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

static int BoardCommand(int argc, char** argv) {
  std::string path = zun::kBoardSettingsFile;
  int at = 2;
  if (at + 1 < argc && std::string(argv[at]) == "--file") {
    path = argv[at + 1];
    at += 2;
  }
  if (at >= argc) return Usage();
  std::string verb = argv[at];
  std::string error;
  if (verb == "get" && argc == at + 3) {
    std::string value;
    if (!zun::GetBoardSetting(path, argv[at + 1], argv[at + 2], value, error)) {
      std::fprintf(stderr, "zuncnf: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s\n", value.c_str());
    return 0;
  }
  if (verb == "set" && argc == at + 4) {
    if (!zun::SetBoardSetting(path, argv[at + 1], argv[at + 2], argv[at + 3], error)) {
      std::fprintf(stderr, "zuncnf: %s (nothing written)\n", error.c_str());
      return 1;
    }
    return 0;
  }
  return Usage();
}

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string command = argv[1];
  if (command == "board") return BoardCommand(argc, argv);
  bool bare = command == "dump" && std::string(argv[2]) == "--bare";
  bool unchecked = (command == "set" || command == "build") && std::string(argv[2]) == "--unchecked";
  if (bare || unchecked) {
    --argc;
    ++argv;
    if (argc < 3) return Usage();
  }
  const char* file = argv[2];
  uint8_t record[zun::kNodeConfigSize];
  std::memset(record, 0, sizeof record);
  if (command == "dump" && argc == 3) {
    if (!ReadRecord(file, record)) return 1;
    std::fputs(zun::DumpConfigText(record, !bare).c_str(), stdout);
    return 0;
  }
  if (command == "get" && argc == 4) {
    if (!ReadRecord(file, record)) return 1;
    std::string value, error;
    if (!zun::GetConfigValue(record, argv[3], &value, &error)) {
      std::fprintf(stderr, "zuncnf: %s\n", error.c_str());
      return 1;
    }
    std::fwrite(value.data(), 1, value.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
  }
  std::string text;
  if (command == "build" && (argc == 3 || argc == 4)) {
    if (argc == 4) {
      std::ifstream in(argv[3], std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "zuncnf: cannot open %s\n", argv[3]);
        return 1;
      }
      ReadAll(in, &text);
    } else {
      ReadAll(std::cin, &text);
    }
  } else if (command == "set" && argc >= 4) {
    if (!ReadRecord(file, record)) return 1;
    for (int i = 3; i < argc; ++i) text += std::string(argv[i]) + "\n";
  } else {
    return Usage();
  }
  std::string error;
  if (!zun::BuildConfigText(text, record, &error, !unchecked)) {
    std::fprintf(stderr, "zuncnf: %s (nothing written)\n", error.c_str());
    return 1;
  }
  return WriteRecord(file, record) ? 0 : 1;
}
