// ZIP archives (the platform's PKZIP), through libzip: files by name, in memory.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace zun {

// The files of an archive by name, with their bytes.
using ZipFiles = std::map<std::string, std::string>;

// Writes the files into a new archive at the DOS path; false with the reason.
bool WriteZipArchive(const std::string& dos_path, const ZipFiles& files, std::string& error);
// Reads every file of the archive at the DOS path (or of the bytes in memory), all of
// them together at most max_total bytes unpacked; false with a sentence for the caller
// for a file that is not an archive or is damaged, a name with a folder or a drive in
// it, a name twice, too many files, or more than max_total bytes.
bool ReadZipArchive(const std::string& dos_path, size_t max_total, ZipFiles& out, std::string& error);
bool ReadZipBytes(const std::string& bytes, size_t max_total, ZipFiles& out, std::string& error);

// The archive's file of that name, compared without case; nullptr when none.
const std::string* FindZipFile(const ZipFiles& files, std::string_view name);

}  // namespace zun
