// DOS files on the host. A DOS path uses "\" (or "/") separators and may start with a
// drive letter; ZUN_DRIVE_<letter> maps a drive to a host directory, an unmapped letter
// is the root of the current drive C:, whose root is ZUN_DRIVE_C or the directory the
// program started in. Every existing component is found case-insensitively; a component
// that does not exist yet keeps the name as the program wrote it.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos_file.h"

namespace zun {

// Every file and directory the program makes from now on is its owner's alone: the
// board's files hold callers' records, passwords and private mail.
void MakeNewFilesPrivate();

// Whether the last component of a DOS name has an extension: "GAME.EXE" has,
// "DOORS.D\GAME" has not.
bool HasExtension(const std::string& dos_name);
// The host path that a DOS path names.
std::string HostPath(const std::string& dos_path);
// fopen on the host path ("rb", "r+b", "wb", "ab" ...), held until it goes out of scope.
DosFile DosOpen(const std::string& dos_path, const char* mode);
// The run-time error number DOS gives the last failed DosOpen of this thread: 2 file
// not found, 3 path not found, 4 too many open files, 5 access denied, otherwise 100
// (read fault).
int OpenErrorNumber();
// The DOS error number for a host error (2 file not found, 3 path not found, 4 too many
// open files, 5 access denied, 8 not enough memory, 11 invalid format); otherwise when
// DOS has none for it. The one mapping for file opens and program starts.
int DosErrorNumber(int host_error, int otherwise);
// The size in bytes of an open file, its buffer flushed first; nothing when no file is
// open or its size cannot be told. Leaves the position at the end.
std::optional<long> FileSize(FILE* file);
// The size in bytes the file has on disk, in one query, without flushing its buffer or
// moving its position: for files whose writes never wait in the buffer (the record
// files, written with WriteRecordAt). Nothing when no file is open.
std::optional<long> StoredFileSize(FILE* file);
// Cuts an open file back to size bytes (its buffer flushed first): how a save that could
// not be finished leaves the file as it was. False when the file cannot be cut.
bool TruncateFile(FILE* file, long size);
// Flushes an open file and waits until the disk holds what was written.
bool SyncFile(FILE* file);
bool DosFileExists(const std::string& dos_path);
bool DosDelete(const std::string& dos_path);
bool DosRename(const std::string& from, const std::string& to);
// Makes the directory (MD); true when it is there afterwards.
bool DosMakeDirectory(const std::string& dos_path);
// Creates (or truncates) an empty file; false when it cannot be made.
bool CreateEmptyFile(const std::string& dos_path);
// Writes the bytes to a new file beside the target and renames it over the target, so a
// reader or a crash never sees half a file.
// The temporary file never outlives the call, also when a terminating signal comes.
bool ReplaceFile(const std::string& dos_path, const std::string& bytes);
// Removes what a replace of this file killed beyond catching (kill -9) left beside it.
void RemoveReplaceLeftovers(const std::string& dos_path);
// For a signal handler of the platform: the temporary file of a replace under way goes.
void RemovePendingReplacement();

// Reading DOS text, the one reader of every text file: a line ends at CR LF, at LF or at
// a CR alone (CR LF split between two reads is one ending); a Ctrl-Z ends the text and
// what follows it is never read; a last line without an ending is a line. The file is
// read in blocks, so a text of any size costs a read per block, not a call per byte.
struct DosTextReader {
  DosFile file;
  std::string block;      // what was read and not yet taken
  size_t at = 0;          // the next byte of block
  bool after_cr = false;  // the last line ended at a CR: an LF next belongs to it
  bool at_end = false;    // the end of the file or a Ctrl-Z was met
  bool failed = false;    // a read failed (the text ends there)
};
bool OpenText(DosTextReader& reader, const std::string& dos_path);
// The reader on a file opened elsewhere, from its current position.
void StartText(DosTextReader& reader, DosFile file);
// The next line without its ending; false at the end of the text.
bool ReadTextLine(DosTextReader& reader, std::string& line);
// True when no line is left (the end of the file or a Ctrl-Z is next).
bool TextAtEnd(DosTextReader& reader);
// True when a read of the file failed: the text ended early.
bool TextReadFailed(const DosTextReader& reader);
void CloseText(DosTextReader& reader);
// The whole file as lines; false when it cannot be opened.
bool ReadTextLines(const std::string& dos_path, std::vector<std::string>& lines);
// Writes the lines, each ended by CR LF, replacing the file.
bool WriteTextLines(const std::string& dos_path, const std::vector<std::string>& lines);

}  // namespace zun
