// Pieces the files of offline mail share; not part of its contract.
#pragma once
#include <string>
#include <vector>

#include "offline/offline.h"

namespace zun {

// BOARD.INI's [board]: the BBS id ("ZUN" when not set) and the board's name ("" when
// not set).
bool ReadIdentity(std::string& bbs_id, std::string& board_name, std::string& error);
// The caller's bases and limits, and the digests of the replies posted, into the
// caller's own settings file.
bool SaveQwkChoices(const QwkCallerSettings& choices, std::string& error);
bool SavePostedDigests(std::vector<uint64_t> posted, std::string& error);

// Every base the caller may read (base 0, then the conference list's bases in order),
// marked chosen as the caller's settings say.
std::vector<PacketBase> CallerBases(const QwkCallerSettings& choices);
// The caller's limits within the board's.
QwkLimits CallerLimits(const QwkBoardSettings& board, const QwkCallerSettings& choices);

// Checks every reply against the bases and the caller's rights, then posts those not
// posted before (their digests added to choices.Posted). False with a line for the
// caller when any reply is refused: then nothing is posted.
struct PostResult {
  int posted = 0;
  int repeated = 0;  // posted by an earlier upload of the same replies
};
bool PostReplies(const std::vector<RepMessage>& replies, const std::vector<PacketBase>& bases,
                 QwkCallerSettings& choices, PostResult& result, std::string& error);

}  // namespace zun
