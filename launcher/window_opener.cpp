/*
 * Builds an ordered list of browser paths and starts the first one that works, with the system's
 * URL handler as the last resort. The candidates come from install folders named by environment
 * variables or from names looked up on the search path. All contact with the system goes through
 * SystemOps, so the same steps run against a fake.
 */
#include "window_opener.h"

namespace {

struct InstallPlace {
  const char* variable;
  const char* relativePath;
};

// The order is the preference, since openWindow stops at the first browser that starts.
const InstallPlace INSTALL_PLACES[] = {
    {"ProgramFiles(x86)", "Microsoft\\Edge\\Application\\msedge.exe"},
    {"ProgramFiles", "Microsoft\\Edge\\Application\\msedge.exe"},
    {"ProgramFiles", "Google\\Chrome\\Application\\chrome.exe"},
    {"ProgramFiles(x86)", "Google\\Chrome\\Application\\chrome.exe"},
    {"LocalAppData", "Google\\Chrome\\Application\\chrome.exe"},
};

const char* const PATH_BROWSERS[] = {
    "microsoft-edge", "microsoft-edge-stable", "google-chrome",
    "google-chrome-stable", "chromium", "chromium-browser",
};

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Joins with one backslash; runs of separators become one (a leading pair, which
// names a network share, stays).
std::string joinWindowsPath(const std::string& dir, const std::string& relative) {
  // A separator is added even if dir ends in one; the loop below folds the two together, so
  // "C:/Program Files/" gives "C:\Program Files\Microsoft" and so on.
  const std::string joined = dir + '\\' + relative;
  std::string clean;
  std::size_t i = 0;
  if (joined.size() > 2 && isSeparator(joined[0]) && isSeparator(joined[1])) {
    clean = "\\\\";
    // Skips the pair just written; as clean now ends in a backslash, further leading separators
    // are dropped.
    i = 2;
  }
  for (; i < joined.size(); ++i) {
    if (!isSeparator(joined[i])) {
      clean += joined[i];
    } else if (clean.empty() || clean.back() != '\\') {
      clean += '\\';
    }
  }
  return clean;
}

}  // namespace

std::vector<std::string> browserArgs() {
  return {"--app=" + appAddress(), "--window-size=1100,860"};
}

std::vector<std::string> installCandidates(SystemOps& ops) {
  std::vector<std::string> found;
  for (const InstallPlace& place : INSTALL_PLACES) {
    // Without its variable a candidate would be a bare relative path, started from
    // whatever the current folder holds; such a candidate is left out.
    const std::string dir = ops.env(place.variable);
    if (dir.empty()) continue;
    found.push_back(joinWindowsPath(dir, place.relativePath));
  }
  return found;
}

std::vector<std::string> pathCandidates(SystemOps& ops) {
  std::vector<std::string> found;
  for (const char* name : PATH_BROWSERS) {
    std::string path = ops.findOnPath(name);
    if (!path.empty()) found.push_back(std::move(path));
  }
  return found;
}

void openWindow(SystemOps& ops, const std::vector<std::string>& candidates,
                const Launch& fallback) {
  const std::vector<std::string> args = browserArgs();
  for (const std::string& candidate : candidates) {
    // Existing is not enough: a directory at that path passes the first test but fails to start,
    // and the loop goes on.
    if (ops.exists(candidate) && ops.start(candidate, args, false)) return;
  }
  // An empty program means that no handler is available, so nothing is started.
  if (!fallback.program.empty()) ops.start(fallback.program, fallback.args, true);
}

void openWindow(SystemOps& ops) {
  openWindow(ops, browserCandidates(ops), urlHandler(ops, appAddress()));
}

void openWindow() { openWindow(systemOps()); }
