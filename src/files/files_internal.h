// Pieces the files of the file-areas subsystem share; not part of its contract.
#pragma once
#include <cstdint>
#include <string>

#include "files/files.h"
#include "pc/command_com.h"
#include "pc/dosfs.h"

namespace zun {

// TextDirectory + "\" + name.
std::string TextPath(const std::string& name);

// The level on the first line of an open list (0 when it is not a number, as the
// sysop's control files read).
long ReadListLevel(DosTextReader& reader);

// True, with the size in bytes, when the DOS path names a file that can be read; a
// directory of that name is not a file.
bool ReadableFileSize(const std::string& dos_path, int64_t& size);

// The upload being received into dos_path (name, described in list FILE.<list>; no
// list for a message text), marked for SweepUnfinishedUpload until UploadFinished.
// False when the mark cannot be written: the disk is full.
bool MarkUploadInProgress(const std::string& dos_path, const std::string& name, const std::string& list);
void UploadFinished();

// A list that exists and may be written: an upload's description can go there.
bool ListOpensForAppend(const std::string& dos_path);
// The line, ended by CR LF, added at the end of the list; false when it cannot be.
bool AppendListLine(const std::string& dos_path, const std::string& line);

// PROTO.LST's text shown, prompt 43 asked, the caller's letter looked up. The pending
// menu input (the command line) is used up. An empty Name: nothing chosen (or no list
// to choose from).
ProtocolChoice ChooseProtocol(std::string& command_line);

// One line of the transfer's information: prompt 136, the label, prompt 137, the value.
void SendTransferInfo(const std::string& label, const std::string& value);

// After the protocol program: the local screen cleared and the session window set to
// rows 1-23, the status lines rebuilt with the transfer count shown one higher.
void RestoreScreenAfterTransfer(int16_t& count_shown);
// Runs a protocol batch file on the caller's line; the modem bank is told meanwhile,
// so the protocol's bytes pass it untouched.
// The program's end as COMMAND.COM reports it.
CommandComResult RunTransferProgram(const std::string& command_tail);
// Whether the protocol program (or the COPY at the console) reports its work done:
// started, exit code 0, and the caller still on line.
bool TransferReported(const CommandComResult& result);

}  // namespace zun
