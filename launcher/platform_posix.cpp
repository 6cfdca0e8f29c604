// The launcher's operating system on Linux and other POSIX systems.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <cstdlib>

#include "data_folder.h"
#include "platform.h"
#include "window_opener.h"

namespace {

bool isExecutableFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

// Runs in the started program's process between fork and exec: only calls that are
// safe there. Never returns.
[[noreturn]] void becomeProgram(const char* program, char* const argv[], int nullFd,
                                int errorPipe) {
  dup2(nullFd, STDIN_FILENO);
  dup2(nullFd, STDOUT_FILENO);
  dup2(nullFd, STDERR_FILENO);
#ifdef CLOSE_RANGE_CLOEXEC
  // Whatever else the launcher holds open (its connections) is not the browser's.
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
  execv(program, argv);
  const int error = errno;
  (void)!write(errorPipe, &error, sizeof error);
  _exit(127);
}

// Starts the program in a grandchild: the child in between ends at once and is
// reaped here, so the program belongs to init, never to the launcher (no zombie, no
// waiting). A failed exec comes back through a pipe closed on a successful one.
bool spawnDetached(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> strings{program};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  const int nullFd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (nullFd < 0) return false;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    close(nullFd);
    return false;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    setsid();  // its own session: no signals from the launcher's terminal
    const pid_t grandchild = fork();
    if (grandchild == 0) becomeProgram(program.c_str(), argv.data(), nullFd, pipeFds[1]);
    if (grandchild < 0) {
      const int error = errno;
      (void)!write(pipeFds[1], &error, sizeof error);
    }
    _exit(0);
  }
  close(pipeFds[1]);
  close(nullFd);
  bool started = false;
  if (child > 0) {
    int error = 0;
    ssize_t got;
    do got = read(pipeFds[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    started = got == 0;
  }
  close(pipeFds[0]);
  return started;
}

class PosixOps : public SystemOps {
 public:
  std::string env(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    return value ? value : "";
  }

  bool exists(const std::string& path) override {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
  }

  bool start(const std::string& program, const std::vector<std::string>& args,
             bool /*hidden: no windows to hide here*/) override {
    return spawnDetached(program, args);
  }

  // Only absolute entries of PATH: an empty or relative one would mean the current
  // directory, where anything may have been planted.
  std::string findOnPath(const std::string& name) override {
    const std::string path = env("PATH");
    std::size_t begin = 0;
    while (begin <= path.size()) {
      std::size_t end = path.find(':', begin);
      if (end == std::string::npos) end = path.size();
      const std::string dir = path.substr(begin, end - begin);
      if (!dir.empty() && dir[0] == '/') {
        const std::string candidate = dir + (dir.back() == '/' ? "" : "/") + name;
        if (isExecutableFile(candidate)) return candidate;
      }
      begin = end + 1;
    }
    return "";
  }
};

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  explicit Descriptor(int descriptor) : fd(descriptor) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd;
};

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

class PosixFiles : public FileOps {
 public:
  Read read(const std::string& path, std::size_t limit, std::string& bytes) override {
    bytes.clear();
    Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) return errno == ENOENT ? Read::missing : Read::failed;
    char chunk[16384];
    while (bytes.size() <= limit) {
      const ssize_t got = ::read(file.fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return Read::failed;
      if (got == 0) break;
      bytes.append(chunk, static_cast<std::size_t>(got));
    }
    if (bytes.size() > limit + 1) bytes.resize(limit + 1);
    return Read::ok;
  }

  bool makeFolders(const std::string& path) override {
    for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
      const std::string folder = path.substr(0, at);
      if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
      if (at == std::string::npos) break;
    }
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }

  bool replace(const std::string& path, std::string_view bytes) override {
    const std::string temporary = path + ".tmp";
    {
      // Not through a link someone left at the temporary name; only the user reads it.
      Descriptor file(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
      if (file.fd < 0) return false;
      if (!writeAll(file.fd, bytes) || fsync(file.fd) != 0) {
        unlink(temporary.c_str());
        return false;
      }
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
      unlink(temporary.c_str());
      return false;
    }
    // Makes the rename itself last. The new file is in place either way; some file
    // systems cannot flush a folder, which changes nothing of that.
    Descriptor folder(open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd >= 0) fsync(folder.fd);
    return true;
  }

  bool rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    Descriptor folder(open(folderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd >= 0) fsync(folder.fd);
    return true;
  }
};

}  // namespace

std::string dataFolder(SystemOps& ops) { return xdgDataFolder(ops); }

std::string pathIn(const std::string& folder, const std::string& name) {
  return folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + name;
}

FileOps& fileOps() {
  static PosixFiles files;
  return files;
}

SystemOps& systemOps() {
  static PosixOps ops;
  return ops;
}

std::vector<std::string> browserCandidates(SystemOps& ops) { return pathCandidates(ops); }

Launch urlHandler(SystemOps& ops, const std::string& address) {
  return {ops.findOnPath("xdg-open"), {address}};
}

bool prepareListener(std::intptr_t nativeSocket) {
  const int fd = static_cast<int>(nativeSocket);
  const int on = 1;
  const int flags = fcntl(fd, F_GETFD);
  return setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 && flags >= 0 &&
         fcntl(fd, F_SETFD, flags | FD_CLOEXEC) == 0;
}

std::int64_t monotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec);
}

std::size_t raiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  // Unlimited or huge: far more than a local server will ever hold.
  constexpr rlim_t kPlenty = 1 << 20;
  return static_cast<std::size_t>(limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kPlenty
                                      ? kPlenty
                                      : limit.rlim_cur);
}

void reportProblem(const std::string& text) {
  const std::string line = text + '\n';
  // One write, so the line is not interleaved with other output.
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
}

void logFault(const std::string& text) { reportProblem(text); }

void exitNow(int status) { _exit(status); }
