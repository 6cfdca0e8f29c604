#include "progress_store.h"

#include <optional>
#include <utility>

#include "progress_file.h"

namespace {

constexpr const char* kMainName = "progress.dat";
constexpr const char* kBackupName = "progress.bak";
// Where a damaged progress.dat goes, kept for whoever wants to look at it.
constexpr const char* kDamagedName = "progress.damaged";
// Room for the header line beside the largest document.
constexpr std::size_t kFileLimit = kProgressLimit + 128;

ProgressStore::Snapshot snapshotOf(ProgressDocument document) {
  return {document.revision, std::make_shared<const std::string>(std::move(document.text))};
}

}  // namespace

ProgressStore::ProgressStore(FileOps& files, std::string folder)
    : files_(files), folder_(std::move(folder)) {}

// Reads both files once: the main file when it is good, else the last good copy.
bool ProgressStore::load() {
  if (loaded_) return true;
  if (folder_.empty()) return false;
  std::string mainBytes, backupBytes;
  const FileOps::Read mainRead = files_.read(pathIn(folder_, kMainName), kFileLimit, mainBytes);
  // A main file that cannot be read may be newer than the copy: it is never written
  // over unseen.
  if (mainRead == FileOps::Read::failed) return false;
  const FileOps::Read backupRead = files_.read(pathIn(folder_, kBackupName), kFileLimit, backupBytes);
  std::optional<ProgressDocument> main, backup;
  if (mainRead == FileOps::Read::ok) main = decodeProgressFile(mainBytes);
  if (backupRead == FileOps::Read::ok) backup = decodeProgressFile(backupBytes);
  if (main) {
    current_ = snapshotOf(std::move(*main));
  } else if (backup) {
    current_ = snapshotOf(*backup);
  } else if (backupRead == FileOps::Read::failed) {
    return false;
  } else {
    current_ = {0, std::make_shared<const std::string>("null")};
  }
  backupRevision_ = backup ? backup->revision : 0;
  damagedMain_ = mainRead == FileOps::Read::ok && !main;
  loaded_ = true;
  return true;
}

ProgressStore::Result ProgressStore::current(Snapshot& out) {
  if (!load()) return Result::unavailable;
  out = current_;
  return Result::ok;
}

// The current document becomes the last good copy before the new one replaces it, so
// at every moment one of the two files is whole and good.
ProgressStore::Result ProgressStore::write(std::uint64_t basedOn, std::string_view text,
                                           Snapshot& out) {
  if (!load()) return Result::unavailable;
  out = current_;
  if (basedOn != current_.revision) return Result::stale;
  if (!files_.makeFolders(folder_)) return Result::writeFailed;
  if (damagedMain_) {
    if (!files_.rename(pathIn(folder_, kMainName), pathIn(folder_, kDamagedName)))
      return Result::writeFailed;
    damagedMain_ = false;
  }
  if (current_.revision > 0 && backupRevision_ != current_.revision) {
    if (!files_.replace(pathIn(folder_, kBackupName),
                        encodeProgressFile(current_.revision, *current_.text)))
      return Result::writeFailed;
    backupRevision_ = current_.revision;
  }
  const std::uint64_t next = current_.revision + 1;
  if (!files_.replace(pathIn(folder_, kMainName), encodeProgressFile(next, text)))
    return Result::writeFailed;
  current_ = {next, std::make_shared<const std::string>(text)};
  out = current_;
  return Result::ok;
}
