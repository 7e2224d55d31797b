// A temporary board directory (the harness's BoardDir) that is the current directory
// and drive C: while it lives.
//
// A forced ending runs in a death-test child (style "threadsafe": the test binary is
// started again for the one test). ShareWithChild makes such a child work in this
// board, so the parent can check the files the ending left: when kSharedBoardVariable
// names a directory, a new board is that directory, left for its owner to remove.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/board_dir.h"

namespace zun {

inline constexpr const char* kSharedBoardVariable = "ZUN_TEST_BOARD";

class TestBoard : public BoardDir {
 public:
  // prefix names the temporary directory, so a board left behind tells whose it was.
  explicit TestBoard(const std::string& prefix);
  ~TestBoard();

  // Made (or shared) and entered; a fixture whose tests must not run elsewhere asserts it.
  bool ready() const { return ready_; }

  // Drive letter on a folder of the board (made if missing); "" is the board itself.
  void MapDrive(char letter, const std::string& folder = "");
  // A death-test child started from now on works in this board.
  void ShareWithChild() const;

 private:
  std::string old_dir_;
  bool ready_ = false;
  std::vector<char> drives_;
};

// A fixture on a fresh board, with the board's file helpers at hand.
class BoardTest : public ::testing::Test {
 protected:
  explicit BoardTest(const std::string& prefix) : board(prefix) {}

  void Write(const std::string& name, const std::string& bytes) const { board.Write(name, bytes); }
  std::string Read(const std::string& name) const { return board.Read(name); }
  bool Exists(const std::string& name) const { return board.Exists(name); }

  TestBoard board;
};

}  // namespace zun
