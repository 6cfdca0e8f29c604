// The operating system as the launcher sees it: one implementation per platform
// (platform_posix.cpp, platform_win32.cpp); CMake picks the file, callers never
// need a preprocessor test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the window opener needs from the system. Abstract so tests can pass a fake.
class SystemOps {
 public:
  virtual ~SystemOps() = default;
  // The variable's value; the empty string when it is unset.
  virtual std::string env(const std::string& name) = 0;
  // True when the path exists, a file or a directory (links followed).
  virtual bool exists(const std::string& path) = 0;
  // Starts `program` (the path itself, no search) with `args`, standard streams on
  // the null device, without waiting and without keeping any tie to the child.
  // False when the start failed.
  virtual bool start(const std::string& program, const std::vector<std::string>& args,
                     bool hidden) = 0;
  // The first executable called `name` on the search path, or "" when there is none.
  // Never looks in the current directory.
  virtual std::string findOnPath(const std::string& name) = 0;
};

// The real system.
SystemOps& systemOps();

// The browsers to try, in order, as full paths; built with `ops` (see window_opener.h
// for the two rule sets the platforms use).
std::vector<std::string> browserCandidates(SystemOps& ops);

// The system's own way to open an address in the default browser: program and
// arguments. Started with its window hidden when the first candidates all failed.
struct Launch {
  std::string program;
  std::vector<std::string> args;
};
Launch urlHandler(SystemOps& ops, const std::string& address);

// The folder the learner's progress is kept in (see data_folder.h for each platform's
// rule), or "" when the environment names none.
std::string dataFolder(SystemOps& ops);
// The path of `name` inside `folder`.
std::string pathIn(const std::string& folder, const std::string& name);

// The files the progress store keeps. Abstract so tests can pass a fake that fails.
class FileOps {
 public:
  enum class Read { ok, missing, failed };
  virtual ~FileOps() = default;
  // The file's bytes, at most `limit` plus one (a longer file comes back cut short,
  // which its format shows). `missing` when there is no such file, `failed` when it
  // exists but cannot be read.
  virtual Read read(const std::string& path, std::size_t limit, std::string& bytes) = 0;
  // Makes the folder and any missing folders above it; what it makes only the user may
  // enter. True when the folder exists afterwards.
  virtual bool makeFolders(const std::string& path) = 0;
  // Replaces the file at `path` with `bytes` so that, whatever happens meanwhile, the
  // path holds either the old file whole or the new one whole: a temporary file in the
  // same folder is written and flushed to the disk, then renamed over `path`, and the
  // rename itself is flushed. False, with `path` as it was, when that fails.
  virtual bool replace(const std::string& path, std::string_view bytes) = 0;
  // Renames `from` to `to`, replacing `to`. False when that fails.
  virtual bool rename(const std::string& from, const std::string& to) = 0;
};

// The real file system.
FileOps& fileOps();

// Sets what the listening socket needs before it is bound: binding must fail while
// any other socket listens on the address (so a second start finds the first), and
// must not be refused because of the last run's closed connections. POSIX: address
// reuse, which never lets two listeners share, and close-on-exec, so a browser the
// launcher starts does not inherit the port and hold it after the launcher ends.
// Windows: exclusive address use, and no address reuse (there it would let a second
// process bind). False on failure.
bool prepareListener(std::intptr_t nativeSocket);

// Whole seconds on a clock that only moves forward and stands still while the machine
// sleeps: setting the wall clock, a time sync or resuming from sleep does not move it.
std::int64_t monotonicSeconds();

// Raises the soft limit on open descriptors to the hard one where the system has such
// limits, and returns how many the process may now hold open.
std::size_t raiseDescriptorLimit();

// Tells the person who started the app why it cannot run: a message box on Windows
// (the program has no console), one line on standard error elsewhere.
void reportProblem(const std::string& text);

// Leaves a trace of a fault the learner need not see: one line on standard error
// (POSIX); on Windows, where the program has no console, the debugger's output, so
// nothing ever appears in front of the learner.
void logFault(const std::string& text);

// Ends the process at once with `status`: nothing flushed, no destructors run.
[[noreturn]] void exitNow(int status);
