// The POSIX system layer against the real file system and real processes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "platform.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own folder under /tmp and puts back the process-wide state the tests change,
// PATH and the current folder, so that no test depends on the one before.
class PosixPlatform : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quillora-platform-XXXXXX";
    // mkdtemp writes the folder's final name over the X's, so the pattern has to be a writable
    // array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
    savedCwd = fs::current_path();
  }
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    // Leave the test's folder before deleting it: otherwise the process would stand in a folder
    // that is gone, and the next SetUp could not read its current path.
    fs::current_path(savedCwd);
    fs::remove_all(root);
  }

  // A file under root with the given text and mode; returns its path.
  std::string write(const std::string& relative, const std::string& text, fs::perms mode) {
    const fs::path file = root / relative;
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the text is written before the
    // mode may turn read-only, and a script is no longer open for writing when it is started,
    // which Linux would refuse.
    std::ofstream(file) << text;
    fs::permissions(file, mode);
    return file.string();
  }
  std::string dir(const std::string& relative) {
    fs::create_directories(root / relative);
    return (root / relative).string();
  }
  // Waits up to two seconds for a file a started program writes.
  std::string awaitFile(const std::string& relative) {
    const fs::path file = root / relative;
    for (int i = 0; i < 200 && !fs::exists(file); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let it finish writing
    std::stringstream text;
    // If the file never appeared this yields an empty string, and the caller's expectations on the
    // text report it.
    text << std::ifstream(file).rdbuf();
    return text.str();
  }

  fs::path root;
  std::string savedPath;
  fs::path savedCwd;
};

const auto EXEC = fs::perms::owner_all;
// With no execute bit for anyone, Linux refuses to run the file even for root.
const auto NO_EXEC = fs::perms::owner_read | fs::perms::owner_write;
// A complete script, so where it is written with NO_EXEC the mode alone is what rules it out.
const char* const SCRIPT = "#!/bin/sh\nexit 0\n";

TEST_F(PosixPlatform, FindOnPathTakesTheFirstExecutableFileOfAnAbsoluteEntry) {
  // Each one stands in the way of the real find in a different way.
  write("cwd/chromium", SCRIPT, EXEC);                  // current folder
  write("cwd/rel/chromium", SCRIPT, EXEC);              // relative entry
  write("plain/chromium", SCRIPT, NO_EXEC);             // not executable
  dir("folder/chromium");                               // a directory
  const std::string real = write("bin/chromium", SCRIPT, EXEC);
  write("later/chromium", SCRIPT, EXEC);                // found, but after
  fs::current_path(root / "cwd");
  // Splits into empty, rel, ., plain, empty, folder, bin, later. The first six must be passed
  // over, and bin must win over later because it comes first.
  const std::string path = ":rel:.:" + (root / "plain").string() + "::" +
                           (root / "folder").string() + ":" + (root / "bin").string() + ":" +
                           (root / "later").string();
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(systemOps().findOnPath("chromium"), real);
  // The name has to match whole: the chromium files do not answer for a longer name.
  EXPECT_EQ(systemOps().findOnPath("chromium-browser"), "");
}

TEST_F(PosixPlatform, FindOnPathWithOnlyEmptyOrRelativeEntriesFindsNothing) {
  write("cwd/xdg-open", SCRIPT, EXEC);
  fs::current_path(root / "cwd");
  for (const char* path : {"", ":", ".", "::.:./", "cwd"}) {
    setenv("PATH", path, 1);
    EXPECT_EQ(systemOps().findOnPath("xdg-open"), "") << '"' << path << '"';
  }
  // An unset PATH reads as "" through env, so it must find nothing, with no built-in default path
  // stepping in.
  unsetenv("PATH");
  EXPECT_EQ(systemOps().findOnPath("xdg-open"), "");
}

// getenv returns null for an unset variable; env has to turn that into "" rather than build a
// string from a null pointer.
TEST_F(PosixPlatform, EnvReadsUnsetAsEmpty) {
  setenv("QUILLORA_TEST_VALUE", "C:\\x", 1);
  EXPECT_EQ(systemOps().env("QUILLORA_TEST_VALUE"), "C:\\x");
  unsetenv("QUILLORA_TEST_VALUE");
  EXPECT_EQ(systemOps().env("QUILLORA_TEST_VALUE"), "");
}

TEST_F(PosixPlatform, ExistsForFilesAndDirectoriesOnly) {
  // An empty file without the execute bit still counts, as exists asks only whether stat succeeds.
  EXPECT_TRUE(systemOps().exists(write("f", "", NO_EXEC)));
  EXPECT_TRUE(systemOps().exists(dir("d")));
  EXPECT_FALSE(systemOps().exists((root / "missing").string()));
}

// The started program: its arguments, where its streams go, and that it is no longer
// the launcher's child (its parent is not us) nor in our session.
TEST_F(PosixPlatform, StartRunsTheProgramDetachedWithStreamsOnTheNullDevice) {
  // The script fills out.tmp and then renames it to out, so awaitFile, which polls for the name,
  // cannot pick up a half-written report.
  const std::string out = (root / "out").string();
  // The streams are read before the script redirects its own.
  const std::string program = write("bin/browser", "#!/bin/sh\n"
      "fds=\"fd0:$(readlink /proc/$$/fd/0) fd1:$(readlink /proc/$$/fd/1) "
      "fd2:$(readlink /proc/$$/fd/2)\"\n"
      "{ for a in \"$@\"; do echo \"arg:$a\"; done; echo \"$fds\"\n"
      "  echo \"sid:$(cut -d' ' -f6 /proc/$$/stat)\"; } > " + out + ".tmp\n"
      "mv " + out + ".tmp " + out + "\n", EXEC);
  const auto before = std::chrono::steady_clock::now();
  ASSERT_TRUE(systemOps().start(program, {"--app=http://127.0.0.1:47813/", "two words"}, false));
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
  const std::string text = awaitFile("out");
  // "two words" on a single line shows that the arguments go to exec as they are, with no shell to
  // split them.
  EXPECT_NE(text.find("arg:--app=http://127.0.0.1:47813/\narg:two words\n"), std::string::npos)
      << text;
  // $$ stays the script's own process id inside a command substitution, so fd1 shows the script's
  // output and not the substitution's pipe.
  for (const char* fd : {"fd0:/dev/null", "fd1:/dev/null", "fd2:/dev/null"})
    EXPECT_NE(text.find(fd), std::string::npos) << text;
  // Field 6 of /proc/<pid>/stat is the session id. The closing newline keeps session 12 from
  // matching 123.
  EXPECT_EQ(text.find("sid:" + std::to_string(getsid(0)) + "\n"), std::string::npos) << text;
  // Nothing is left for us to reap: no child of ours remains, zombie or running.
  errno = 0;
  // With WNOHANG a running child would give 0 and a zombie its process id; -1 with ECHILD means
  // there is no child at all.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(PosixPlatform, StartDoesNotWaitForTheProgram) {
  // The script sleeps for 5 seconds, so a start that waited for it could not meet the 2-second
  // bound below. start returns once exec has succeeded, when the error pipe closes.
  const std::string program = write("bin/slow", "#!/bin/sh\nsleep 5\n", EXEC);
  const auto before = std::chrono::steady_clock::now();
  EXPECT_TRUE(systemOps().start(program, {}, false));
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
}

TEST_F(PosixPlatform, StartFailsWhenTheProgramCannotRun) {
  // In each case fork works and only execv fails, so the false must come from the errno sent back
  // through the pipe. The garbage file fails too because execv, unlike execvp, does not hand an
  // unrecognised file to a shell.
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"missing", (root / "missing").string()},
      {"directory", dir("bin/chrome")},
      {"not executable", write("bin/noexec", SCRIPT, NO_EXEC)},
      {"not a program", write("bin/garbage", "\x01\x02 not a program", EXEC)},
      {"missing interpreter", write("bin/broken", "#!/nonexistent/sh\n", EXEC)},
  };
  for (const auto& c : cases) EXPECT_FALSE(systemOps().start(c.path, {}, false)) << c.what;
  errno = 0;
  // The failed path must also reap the in-between child.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(PosixPlatform, MonotonicSecondsIsTheSteadyClockNotTheWallClock) {
  const auto steady = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  // Both values drop their fractions and are read moments apart, so 41.99 and 42.01 become 41 and
  // 42: hence the tolerance of one. Wall-clock seconds, counted from 1970, would be far off.
  EXPECT_NEAR(static_cast<double>(monotonicSeconds()), static_cast<double>(steady), 1.0);
}

TEST_F(PosixPlatform, RaisesTheSoftDescriptorLimitToTheHardOne) {
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit lowered = before;
  // Lowered first so that there is something to raise even when the soft limit already equals the
  // hard one. Raising it back up to the hard limit needs no privilege.
  lowered.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  const std::size_t allowed = raiseDescriptorLimit();
  rlimit after{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &after), 0);
  // Put back before the expectations, so the tests that follow run with the original limit.
  setrlimit(RLIMIT_NOFILE, &before);
  EXPECT_EQ(after.rlim_cur, before.rlim_max);
  // The returned count is capped at 1 << 20: a hard limit of 4096 comes back as 4096, an unlimited
  // one as 1048576. Equality therefore holds only up to the cap.
  if (before.rlim_max != RLIM_INFINITY && before.rlim_max <= (1 << 20)) {
    EXPECT_EQ(allowed, before.rlim_max);
  }
}

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(PosixPlatform, ReplaceWritesAWholeFileOnlyTheUserReadsAndLeavesNoTemporary) {
  FileOps& files = fileOps();
  const std::string folder = (root / "data" / "quillora").string();
  // Neither data nor quillora exists yet, so this makes two levels in one call.
  ASSERT_TRUE(files.makeFolders(folder));
  EXPECT_TRUE(files.makeFolders(folder)) << "a folder that exists is fine";
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  const std::string file = pathIn(folder, "progress.dat");
  EXPECT_EQ(file, folder + "/progress.dat");
  const std::string big(300000, 'x');
  // Short, then long, then empty: bytes left from a longer predecessor would show in the last
  // round.
  for (const std::string& text : {std::string("first"), big, std::string("")}) {
    ASSERT_TRUE(files.replace(file, text));
    EXPECT_EQ(slurp(file), text);
  }
  // The mode is that of the temporary file, created with 0600, which the rename carries over to
  // the final name.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(folder)) entries += entry.exists();
  // The count also shows that the file exists after the empty text, when slurp would return "" for
  // a missing file as well.
  EXPECT_EQ(entries, 1) << "only the file itself";
}

TEST_F(PosixPlatform, ReadTellsMissingFromUnreadableAndCutsAtTheLimit) {
  FileOps& files = fileOps();
  std::string bytes = "left over";
  EXPECT_EQ(files.read((root / "none").string(), 100, bytes), FileOps::Read::missing);
  // A missing parent folder gives ENOENT just like a missing file, so it counts as missing and not
  // as a failure.
  EXPECT_EQ(files.read((root / "no" / "folder").string(), 100, bytes), FileOps::Read::missing);
  // A folder where the file should be opens but cannot be read.
  EXPECT_EQ(files.read(dir("a-folder"), 100, bytes), FileOps::Read::failed);
  // 50000 bytes take four reads of up to 16384, so the pieces must be joined in order.
  const std::string file = write("file", std::string(50000, 'y'), fs::perms::owner_read);
  EXPECT_EQ(files.read(file, 100000, bytes), FileOps::Read::ok);
  EXPECT_EQ(bytes, std::string(50000, 'y'));
  // The first read already brings 16384 bytes, which are then cut to limit + 1.
  EXPECT_EQ(files.read(file, 100, bytes), FileOps::Read::ok);
  EXPECT_EQ(bytes.size(), 101u) << "one byte past the limit shows the file is longer";
  const std::string empty = write("empty", "", fs::perms::owner_read);
  EXPECT_EQ(files.read(empty, 100, bytes), FileOps::Read::ok);
  // The string still held 101 bytes from the read before, so read must clear it even when the file
  // has nothing to add.
  EXPECT_EQ(bytes, "");
}

TEST_F(PosixPlatform, AFailedReplaceOrRenameLeavesEverythingAsItWas) {
  FileOps& files = fileOps();
  // The target is a folder: the rename fails, the folder stays, no temporary is left.
  const std::string target = dir("taken");
  EXPECT_FALSE(files.replace(target, "text"));
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_FALSE(fs::exists(target + ".tmp"));
  // replace does not make folders: here the temporary file itself cannot be created.
  EXPECT_FALSE(files.replace((root / "no-folder" / "file").string(), "text"));
  // mkdir on plain-file reports EEXIST, which makeFolders accepts on the way down; the next level
  // then fails because its parent is not a folder.
  EXPECT_FALSE(files.makeFolders(write("plain-file", "", fs::perms::owner_read) + "/sub"));
  // Renaming replaces the target, and fails for a source that is not there.
  const std::string from = write("from", "moved", fs::perms::owner_read);
  const std::string to = write("to", "old", fs::perms::owner_read);
  // Both files are read-only, which does not matter: a rename changes the folder, not the files.
  EXPECT_TRUE(files.rename(from, to));
  EXPECT_EQ(slurp(to), "moved");
  // The first rename took the source away, so the second has nothing to move and must leave the
  // target alone.
  EXPECT_FALSE(files.rename(from, to));
  EXPECT_EQ(slurp(to), "moved");
}

}  // namespace
