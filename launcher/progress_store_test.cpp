/*
 * Drives ProgressStore against an in-memory table of files, checking both the answers it gives and
 * the bytes it leaves behind. Tests seed or spoil that table, then read and write through the
 * store. A store loads its files once and afterwards answers from memory, so proving what is on
 * disk takes a second store over the same table. The last test exercises the encoding and decoding
 * directly, without a store.
 */
#include "progress_store.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "progress_file.h"

namespace {

const std::string kFolder = "/home/ada/.local/share/quillora";
// The table is looked up by exact string, so these must equal what pathIn builds from the folder
// and the store's file names, separator included.
const std::string kMain = kFolder + "/progress.dat";
const std::string kBackup = kFolder + "/progress.bak";
const std::string kDamaged = kFolder + "/progress.damaged";

// Files as a table, with failures on demand. A failed replace or rename changes
// nothing, as the real ones promise.
class FakeFiles : public FileOps {
 public:
  std::map<std::string, std::string> files;
  std::set<std::string> folders;
  // A path listed here reads as failed even when no such file exists, since it is checked before
  // the lookup; the store treats failed and missing very differently.
  std::set<std::string> unreadable;
  std::set<std::string> unwritable;
  bool canMakeFolders = true;
  // Counts successful replaces only; refused ones and renames leave it alone.
  int writes = 0;

  Read read(const std::string& path, std::size_t limit, std::string& bytes) override {
    if (unreadable.count(path)) return Read::failed;
    auto it = files.find(path);
    if (it == files.end()) return Read::missing;
    // One byte beyond the limit is let through, so a caller can tell an oversized file from one
    // that just fits.
    bytes = it->second.substr(0, limit + 1);
    return Read::ok;
  }
  // Succeeds when the folder is already there, even with canMakeFolders off, so simulating a
  // failure also means clearing folders.
  bool makeFolders(const std::string& path) override {
    if (canMakeFolders) folders.insert(path);
    return folders.count(path) > 0;
  }
  bool replace(const std::string& path, std::string_view bytes) override {
    // Needing the folder first catches a store that writes before calling makeFolders.
    if (unwritable.count(path) || !folders.count(kFolder)) return false;
    ++writes;
    files[path] = std::string(bytes);
    return true;
  }
  bool rename(const std::string& from, const std::string& to) override {
    // Only the destination can be refused; marking the source unwritable does not stop a rename.
    if (unwritable.count(to) || !files.count(from)) return false;
    files[to] = files[from];
    files.erase(from);
    return true;
  }
};

// Gives revision and text in one string: "0 null" is the JSON text null at revision 0, while
// "none" means no text was handed out.
std::string textOf(ProgressStore& store) {
  ProgressStore::Snapshot now;
  EXPECT_EQ(store.current(now), ProgressStore::Result::ok);
  return now.text ? std::to_string(now.revision) + " " + *now.text : "none";
}

ProgressStore::Result put(ProgressStore& store, std::uint64_t basedOn, std::string_view text) {
  ProgressStore::Snapshot after;
  return store.write(basedOn, text, after);
}

TEST(ProgressStore, NothingStoredIsRevisionZeroAndNull) {
  FakeFiles files;
  ProgressStore store(files, kFolder);
  EXPECT_EQ(textOf(store), "0 null");
  EXPECT_TRUE(files.files.empty()) << "reading writes nothing";
}

TEST(ProgressStore, EachWriteIsTheNextRevisionAndSurvivesARestart) {
  FakeFiles files;
  {
    ProgressStore store(files, kFolder);
    EXPECT_EQ(put(store, 0, R"({"v":1,"records":{}})"), ProgressStore::Result::ok);
    EXPECT_EQ(textOf(store), R"(1 {"v":1,"records":{}})");
    ProgressStore::Snapshot after;
    EXPECT_EQ(store.write(1, R"({"v":1,"records":{"a":2}})", after), ProgressStore::Result::ok);
    EXPECT_EQ(after.revision, 2u);
  }
  ProgressStore restarted(files, kFolder);
  EXPECT_EQ(textOf(restarted), R"(2 {"v":1,"records":{"a":2}})");
  // The previous revision is the last good copy beside it.
  EXPECT_EQ(decodeProgressFile(files.files[kBackup])->text, R"({"v":1,"records":{}})");
  // The restarted store knows the copy holds revision 1, not 2, so this write refreshes the copy
  // to 2 before the main file becomes 3.
  EXPECT_EQ(put(restarted, 2, "[3]"), ProgressStore::Result::ok);
  EXPECT_EQ(textOf(restarted), "3 [3]");
}

TEST(ProgressStore, AWriteBasedOnAnotherRevisionIsRefusedAndWritesNothing) {
  FakeFiles files;
  ProgressStore store(files, kFolder);
  ASSERT_EQ(put(store, 0, "1"), ProgressStore::Result::ok);
  ASSERT_EQ(put(store, 1, "2"), ProgressStore::Result::ok);
  const auto before = files.files;
  // Both older and newer numbers are tried because the store demands equality: 3 is refused just
  // like 1 when the current revision is 2.
  for (std::uint64_t basedOn : {0u, 1u, 3u, 99u}) {
    ProgressStore::Snapshot after;
    EXPECT_EQ(store.write(basedOn, "\"stale\"", after), ProgressStore::Result::stale) << basedOn;
    EXPECT_EQ(after.revision, 2u) << "the current revision, for the page to read again";
  }
  EXPECT_EQ(files.files, before);
  EXPECT_EQ(textOf(store), "2 2");
}

TEST(ProgressStore, ADamagedOrMissingMainFileFallsBackToTheLastGoodCopyAndKeepsIt) {
  // Revision 1 is {"stars":1}, revision 2 {"stars":2}: the main file holds 2, the copy 1.
  const std::string good = encodeProgressFile(2, R"({"stars":2})");
  // Every damaged variant must fail decoding for its own reason. The header's fixed start is 20
  // characters, so index 20 is the revision digit, and changing it breaks the checksum. The last
  // entry has a correct length and checksum, leaving only the JSON check to refuse it.
  struct Case {
    const char* what;
    std::optional<std::string> main;  // nothing: no main file
  } cases[] = {
      {"missing", std::nullopt},
      {"empty", ""},
      {"cut short by one byte", good.substr(0, good.size() - 1)},
      {"cut inside the header", good.substr(0, 12)},
      {"a flipped byte in the text", [&] { auto b = good; b[b.size() - 3] = '3'; return b; }()},
      {"a flipped digit of the revision", [&] { auto b = good; b[20] = '7'; return b; }()},
      {"a byte too many", good + " "},
      {"plain JSON", R"({"stars":2})"},
      {"zeros", std::string(64, '\0')},
      {"a good header on text that is not JSON",
       encodeProgressFile(2, R"({"stars":)")},
  };
  for (const Case& c : cases) {
    FakeFiles files;
    files.folders.insert(kFolder);
    files.files[kBackup] = encodeProgressFile(1, R"({"stars":1})");
    // An empty string still creates a file, which counts as damaged and gets moved aside; only
    // nullopt leaves nothing to move.
    if (c.main) files.files[kMain] = *c.main;
    ProgressStore store(files, kFolder);
    EXPECT_EQ(textOf(store), R"(1 {"stars":1})") << c.what;
    // The next write builds on the copy and keeps it as the last good one.
    EXPECT_EQ(put(store, 1, R"({"stars":3})"), ProgressStore::Result::ok) << c.what;
    EXPECT_EQ(decodeProgressFile(files.files[kBackup])->text, R"({"stars":1})") << c.what;
    // Numbering continues from the copy that was loaded: 1 + 1 = 2, whatever revision the damaged
    // file claimed.
    EXPECT_EQ(decodeProgressFile(files.files[kMain])->revision, 2u) << c.what;
    // A damaged file is moved aside, not written over.
    EXPECT_EQ(files.files.count(kDamaged) ? files.files[kDamaged] : "none",
              c.main ? *c.main : "none") << c.what;
    ProgressStore restarted(files, kFolder);
    EXPECT_EQ(textOf(restarted), R"(2 {"stars":3})") << c.what;
  }
}

TEST(ProgressStore, BothFilesDamagedStartsAfreshButKeepsTheDamagedMainFile) {
  FakeFiles files;
  files.folders.insert(kFolder);
  files.files[kMain] = "garbage";
  files.files[kBackup] = "";
  ProgressStore store(files, kFolder);
  EXPECT_EQ(textOf(store), "0 null");
  // At revision 0 there is no document to preserve, so this write moves the main file aside and
  // leaves the empty copy as it was.
  EXPECT_EQ(put(store, 0, "{}"), ProgressStore::Result::ok);
  EXPECT_EQ(files.files[kDamaged], "garbage");
  EXPECT_EQ(textOf(store), "1 {}");
}

TEST(ProgressStore, AFailedWriteChangesNothingAndTheNextOneWorks) {
  struct Case {
    const char* what;
    void (*fail)(FakeFiles&);
  } cases[] = {
      {"the folder cannot be made", [](FakeFiles& f) { f.canMakeFolders = false; f.folders.clear(); }},
      {"the main file cannot be replaced", [](FakeFiles& f) { f.unwritable.insert(kMain); }},
      {"the copy cannot be replaced", [](FakeFiles& f) { f.unwritable.insert(kBackup); }},
  };
  for (const Case& c : cases) {
    FakeFiles files;
    ProgressStore store(files, kFolder);
    ASSERT_EQ(put(store, 0, "\"one\""), ProgressStore::Result::ok);
    const auto before = files.files;
    // Failures start after revision 1 is stored. When the main file is refused, the copy has
    // already been written, so the table may differ from before; what must hold is the current
    // document.
    c.fail(files);
    ProgressStore::Snapshot after;
    EXPECT_EQ(store.write(1, "\"two\"", after), ProgressStore::Result::writeFailed) << c.what;
    EXPECT_EQ(after.revision, 1u) << c.what;
    EXPECT_EQ(textOf(store), "1 \"one\"") << c.what;
    // A new store reads the table again, and the shared text stays valid after this temporary is
    // gone.
    EXPECT_EQ(ProgressStore(files, kFolder).current(after), ProgressStore::Result::ok);
    EXPECT_EQ(*after.text, "\"one\"") << c.what << ": what is on disk";
    // Assigning a fresh object clears the failure switches while the stores' reference to files
    // stays valid.
    files = FakeFiles();
    files.files = before;
    files.folders.insert(kFolder);
    ProgressStore mended(files, kFolder);
    EXPECT_EQ(put(mended, 1, "\"two\""), ProgressStore::Result::ok) << c.what;
  }
}

TEST(ProgressStore, NoFolderOrUnreadableFilesAreUnavailableAndTriedAgain) {
  FakeFiles files;
  ProgressStore none(files, "");
  ProgressStore::Snapshot now;
  EXPECT_EQ(none.current(now), ProgressStore::Result::unavailable);
  EXPECT_EQ(none.write(0, "1", now), ProgressStore::Result::unavailable);
  EXPECT_TRUE(files.files.empty());

  // A main file that cannot be read is never written over, even beside a good copy.
  files.folders.insert(kFolder);
  files.files[kMain] = encodeProgressFile(5, "5");
  files.files[kBackup] = encodeProgressFile(4, "4");
  files.unreadable.insert(kMain);
  ProgressStore store(files, kFolder);
  EXPECT_EQ(store.current(now), ProgressStore::Result::unavailable);
  EXPECT_EQ(store.write(0, "0", now), ProgressStore::Result::unavailable);
  // Revision 4 matches the readable copy, yet accepting it would replace a main file that may be
  // newer.
  EXPECT_EQ(store.write(4, "0", now), ProgressStore::Result::unavailable);
  EXPECT_EQ(files.writes, 0);
  files.unreadable.clear();
  // The failed load was not remembered, so the same store now reads revision 5.
  EXPECT_EQ(textOf(store), "5 5");

  // An unreadable copy matters only when the main file is not good.
  files.unreadable.insert(kBackup);
  // The earlier store has already loaded and would not notice the unreadable copy, hence a new
  // one; textOf needs an lvalue, which the dereferenced pointer supplies.
  EXPECT_EQ(textOf(*std::make_unique<ProgressStore>(files, kFolder)), "5 5");
  files.files[kMain] = "";
  // With the main file damaged, an unreadable copy might still hold progress, so the store reports
  // unavailable instead of starting at revision 0.
  EXPECT_EQ(ProgressStore(files, kFolder).current(now), ProgressStore::Result::unavailable);
}

TEST(ProgressFile, RoundTripsAnyDocumentAndRefusesAnythingElse) {
  // The padded last document is exactly kProgressLimit bytes, the largest size allowed.
  for (const std::string& text : std::vector<std::string>{"null", "{}", R"({"v":1,"records":{"quillora:draft:c1":"\u00e9\n"}})",
                                  std::string(kProgressLimit - 2, ' ') + "[]"}) {
    const auto back = decodeProgressFile(encodeProgressFile(42, text));
    ASSERT_TRUE(back.has_value()) << text.substr(0, 20);
    EXPECT_EQ(back->revision, 42u);
    EXPECT_EQ(back->text, text);
  }
  EXPECT_EQ(encodeProgressFile(7, "[1]").substr(0, 24), "quillora-progress 1 7 3 ");
  // Every cut of a good file is refused.
  const std::string good = encodeProgressFile(12, R"({"a":[1,2,3]})");
  for (std::size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(decodeProgressFile(good.substr(0, n)).has_value()) << n;
  // Encoding accepts revision 0; it is decoding that refuses it.
  EXPECT_FALSE(decodeProgressFile(encodeProgressFile(0, "null")).has_value()) << "revision 0 is never stored";
}

}  // namespace
