// What the fuzz targets share: a scratch directory to stand in for the board, the DOS
// text reader over the input bytes, and a check that stops the run on a broken promise.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The entry point every target defines and libFuzzer (or the corpus driver) calls.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace zun {

// While it lives, a temporary directory of this process (made at first use, removed at
// exit) is the current one, so the board's files a target writes land there; the
// directory the fuzzer reads its corpus from is current again afterwards.
struct InScratchDirectory {
  InScratchDirectory();
  ~InScratchDirectory();
  InScratchDirectory(const InScratchDirectory&) = delete;
  InScratchDirectory& operator=(const InScratchDirectory&) = delete;
  int previous;  // a descriptor of the directory that was current
};

// The input as the lines a DOS text file of these bytes reads as (CR LF, LF, ^Z),
// through the platform's own reader: the bytes go to a scratch file named name.
// Call it inside an InScratchDirectory.
std::vector<std::string> InputTextLines(const std::string& name, const uint8_t* data,
                                        size_t size);

// Writes the bytes to a scratch file as they are (no replace-and-sync: the fuzzer writes
// thousands a second).
void WriteScratchFile(const std::string& name, const std::string& bytes);

// The input cut at every kPartSeparator into at most count parts (missing ones empty),
// for targets that feed several files of one format at once.
constexpr const char* kPartSeparator = "\n@@\n";
std::vector<std::string> InputParts(const uint8_t* data, size_t size, size_t count);

// Aborts with the message when a parser's promise does not hold, so the fuzzer keeps
// the input as a crash.
void FuzzCheck(bool holds, const char* what);

// A record packed, unpacked and packed again gives the same N bytes.
template <size_t N, typename Record, typename Pack, typename Unpack>
void CheckRebuilds(const Record& record, Pack pack, Unpack unpack, const char* what) {
  uint8_t bytes[N];
  pack(record, bytes);
  uint8_t twice[N];
  pack(unpack(bytes), twice);
  FuzzCheck(std::equal(bytes, bytes + N, twice), what);
}

}  // namespace zun
