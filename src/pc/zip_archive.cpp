// ZIP archives through libzip. An archive from outside is held to plain file names (no
// folder, drive or parent), and what it unpacks to is bounded by what is actually read,
// not by what the archive claims.
#include <zip.h>

#include <memory>
#include <string>

#include "pc/dosfs.h"
#include "pc/zip_archive.h"
#include "shared/text.h"

namespace zun {
namespace {

constexpr zip_int64_t kMaxEntries = 64;

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

bool PlainEntryName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

bool Refuse(std::string& error, const std::string& why) {
  error = why;
  return false;
}

bool ReadEntriesInto(zip_t* archive, size_t max_total, ZipFiles& out, std::string& error) {
  zip_int64_t entries = zip_get_num_entries(archive, 0);
  if (entries < 0 || entries > kMaxEntries)
    return Refuse(error, "The archive holds too many files.");
  size_t total = 0;
  std::string chunk(16384, '\0');
  for (zip_int64_t i = 0; i < entries; ++i) {
    const char* raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW);
    std::string name = raw ? raw : "";
    if (!PlainEntryName(name))
      return Refuse(error, "The archive holds a file with a folder or drive in its name: it is refused.");
    Entry file(zip_fopen_index(archive, zip_uint64_t(i), 0));
    if (!file) return Refuse(error, "The archive's file " + name + " cannot be unpacked.");
    std::string bytes;
    for (;;) {
      zip_int64_t got = zip_fread(file.get(), chunk.data(), chunk.size());
      if (got < 0) return Refuse(error, "The archive's file " + name + " is damaged.");
      if (got == 0) break;
      total += size_t(got);
      if (total > max_total)
        return Refuse(error, "The archive unpacks to more than " + std::to_string(max_total / 1024) +
                                 " KB: it is refused.");
      bytes.append(chunk.data(), size_t(got));
    }
    if (FindZipFile(out, name)) return Refuse(error, "The archive holds " + name + " twice.");
    out[name] = std::move(bytes);
  }
  return true;
}

// A refused archive gives none of its files.
bool ReadEntries(zip_t* archive, size_t max_total, ZipFiles& out, std::string& error) {
  out.clear();
  if (ReadEntriesInto(archive, max_total, out, error)) return true;
  out.clear();
  return false;
}

}  // namespace

const std::string* FindZipFile(const ZipFiles& files, std::string_view name) {
  std::string wanted = UpperStr(std::string(name));
  for (const auto& [file_name, bytes] : files)
    if (UpperStr(file_name) == wanted) return &bytes;
  return nullptr;
}

bool WriteZipArchive(const std::string& dos_path, const ZipFiles& files, std::string& error) {
  int code = 0;
  Archive archive(zip_open(HostPath(dos_path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
  if (!archive) return Refuse(error, "the archive cannot be made");
  for (const auto& [name, bytes] : files) {
    zip_source_t* source = zip_source_buffer(archive.get(), bytes.data(), bytes.size(), 0);
    if (!source) return Refuse(error, "the archive cannot hold " + name);
    if (zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_CP437 | ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(source);
      return Refuse(error, "the archive cannot hold " + name);
    }
  }
  // zip_close writes the archive; on success it also frees it.
  if (zip_close(archive.get()) != 0) return Refuse(error, zip_strerror(archive.get()));
  archive.release();
  return true;
}

bool ReadZipArchive(const std::string& dos_path, size_t max_total, ZipFiles& out, std::string& error) {
  int code = 0;
  Archive archive(zip_open(HostPath(dos_path).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
  if (!archive) return Refuse(error, "The file is not a ZIP archive, or a damaged one.");
  return ReadEntries(archive.get(), max_total, out, error);
}

bool ReadZipBytes(const std::string& bytes, size_t max_total, ZipFiles& out, std::string& error) {
  zip_error_t zip_error;
  zip_error_init(&zip_error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zip_error);
  zip_error_fini(&zip_error);
  if (!source) return Refuse(error, "The archive cannot be read.");
  zip_error_init(&zip_error);
  Archive archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zip_error));
  zip_error_fini(&zip_error);
  if (!archive) {
    zip_source_free(source);
    return Refuse(error, "The file is not a ZIP archive, or a damaged one.");
  }
  return ReadEntries(archive.get(), max_total, out, error);
}

}  // namespace zun
