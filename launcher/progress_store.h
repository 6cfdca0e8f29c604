// The learner's progress on disk: one JSON document with a revision, kept in the data
// folder as "progress.dat" (format: progress_file.h) with the previous good copy beside
// it as "progress.bak". A write names the revision it is based on and is refused when
// that is not the current one, so two windows never overwrite each other unseen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform.h"

// The largest document the page may store.
inline constexpr std::size_t kProgressLimit = 1 << 20;

class ProgressStore {
 public:
  enum class Result {
    ok,
    unavailable,  // no data folder, or its files cannot be read (tried again next time)
    stale,        // the write was based on another revision; nothing written
    writeFailed,  // the disk refused the write; what was stored is unchanged
  };

  // A stored revision. The text is shared, so an answer still being sent keeps it
  // while a newer write replaces it.
  struct Snapshot {
    std::uint64_t revision = 0;
    std::shared_ptr<const std::string> text;
  };

  // `folder` "" means the environment names no data folder. Nothing is read until the
  // first call, nothing written before the first write.
  ProgressStore(FileOps& files, std::string folder);

  // The current document: revision 0 with the text "null" when nothing is stored.
  Result current(Snapshot& out);
  // Stores `text` (well-formed JSON, checked by the caller) as the revision after
  // `basedOn`, when `basedOn` is the current revision. `out` is the current document
  // afterwards, whatever the result (but unavailable).
  Result write(std::uint64_t basedOn, std::string_view text, Snapshot& out);

 private:
  bool load();

  FileOps& files_;
  std::string folder_;
  bool loaded_ = false;
  Snapshot current_;
  // The revision progress.bak holds (0: none readable).
  std::uint64_t backupRevision_ = 0;
  // progress.dat was there but damaged: it is moved aside, not written over.
  bool damagedMain_ = false;
};
