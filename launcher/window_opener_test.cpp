/*
 * Runs the window opener against a system made of tables, so no real browser is needed or started.
 * Each test fills in variables, files or search path entries, calls the code, and then reads
 * either the returned candidates or the log of paths tested and programs started. That log shows
 * the order of attempts as well as the final choice, including attempts that failed.
 */
#include "window_opener.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// These paths are the exact results expected from joining the folders in setWindowsVars with the
// install places, so the two must be changed together.
const char* const EDGE_X86 = "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe";
const char* const EDGE = "C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe";
const char* const CHROME = "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe";
const char* const CHROME_X86 = "C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe";
const char* const CHROME_USER =
    "C:\\Users\\ada\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe";

struct Start {
  std::string program;
  std::vector<std::string> args;
  bool hidden;
};

// A system made of tables: variables, files, directories, programs on the path.
class FakeOps : public SystemOps {
 public:
  std::map<std::string, std::string> vars;
  std::set<std::string> files;        // exist and start
  std::set<std::string> directories;  // exist, but starting one fails
  std::map<std::string, std::string> onPath;
  std::vector<std::string> tested;
  std::vector<Start> starts;

  // An unknown name reads as empty, so unset and empty variables look alike to the code under
  // test.
  std::string env(const std::string& name) override {
    auto it = vars.find(name);
    return it == vars.end() ? "" : it->second;
  }
  bool exists(const std::string& path) override {
    tested.push_back(path);
    return files.count(path) || directories.count(path);
  }
  bool start(const std::string& program, const std::vector<std::string>& args,
             bool hidden) override {
    // Recorded before the outcome is known, so failed attempts appear in starts too.
    starts.push_back({program, args, hidden});
    // Only entries in files start; a directory passes exists but fails here, which is how the
    // tests drive the move to the next candidate.
    return files.count(program) > 0;
  }
  std::string findOnPath(const std::string& name) override {
    auto it = onPath.find(name);
    return it == onPath.end() ? "" : it->second;
  }
};

void setWindowsVars(FakeOps& ops) {
  ops.vars = {{"ProgramFiles(x86)", "C:\\Program Files (x86)"},
              {"ProgramFiles", "C:\\Program Files"},
              {"LocalAppData", "C:\\Users\\ada\\AppData\\Local"}};
}

// Stands in for the platform's URL handler. openWindow passes it on as given, so the tests compare
// only its program, arguments and hidden flag.
const Launch RUNDLL = {"C:\\Windows\\System32\\rundll32.exe",
                       {"url.dll,FileProtocolHandler", appAddress()}};

std::vector<std::string> programsStarted(const FakeOps& ops) {
  std::vector<std::string> programs;
  for (const Start& s : ops.starts) programs.push_back(s.program);
  return programs;
}

TEST(WindowOpener, BrowserArgumentsOpenTheAppAddressInAnAppWindow) {
  EXPECT_EQ(browserArgs(), (std::vector<std::string>{"--app=http://127.0.0.1:47813/",
                                                     "--window-size=1100,860"}));
}

TEST(WindowOpener, InstallCandidatesFollowTheFixedOrder) {
  FakeOps ops;
  setWindowsVars(ops);
  EXPECT_EQ(installCandidates(ops),
            (std::vector<std::string>{EDGE_X86, EDGE, CHROME, CHROME_X86, CHROME_USER}));
}

TEST(WindowOpener, InstallCandidatesJoinWithOneBackslash) {
  struct Case {
    std::string value;
    std::string edge;
  } cases[] = {
      {"C:\\Program Files", EDGE},
      {"C:\\Program Files\\", EDGE},
      {"C:\\\\Program Files\\\\", EDGE},
      {"C:/Program Files/", EDGE},
      {"\\\\server\\apps", "\\\\server\\apps\\Microsoft\\Edge\\Application\\msedge.exe"},
  };
  // Only ProgramFiles is set, and two install places use it, Edge before Chrome, hence two results
  // with Edge at index 0. The rows cover trailing, doubled and forward slashes, which all reduce
  // to the same path, and a network share whose leading pair must survive.
  for (const Case& c : cases) {
    FakeOps ops;
    ops.vars = {{"ProgramFiles", c.value}};
    const std::vector<std::string> got = installCandidates(ops);
    ASSERT_EQ(got.size(), 2u) << c.value;
    EXPECT_EQ(got[0], c.edge) << c.value;
  }
}

// A candidate without its variable would otherwise be a bare relative path, started
// from the current folder.
TEST(WindowOpener, InstallCandidatesSkipUnsetOrEmptyVariables) {
  FakeOps ops;
  setWindowsVars(ops);
  // One variable is emptied and another removed, to cover both ways of lacking a value. That drops
  // the two places under ProgramFiles(x86) and the one under LocalAppData, leaving Edge and Chrome
  // under ProgramFiles.
  ops.vars["ProgramFiles(x86)"] = "";
  ops.vars.erase("LocalAppData");
  EXPECT_EQ(installCandidates(ops), (std::vector<std::string>{EDGE, CHROME}));
  FakeOps none;
  EXPECT_TRUE(installCandidates(none).empty());
}

TEST(WindowOpener, EdgeUnderBothProgramFilesStartsTheX86OneOnly) {
  FakeOps ops;
  setWindowsVars(ops);
  ops.files = {EDGE_X86, EDGE, CHROME, CHROME_USER};
  openWindow(ops, installCandidates(ops), RUNDLL);
  ASSERT_EQ(ops.starts.size(), 1u);
  EXPECT_EQ(ops.starts[0].program, EDGE_X86);
  EXPECT_EQ(ops.starts[0].args, browserArgs());
  EXPECT_FALSE(ops.starts[0].hidden);
  // The later candidates are not even tested once one has started, although three more of them
  // exist here.
  EXPECT_EQ(ops.tested, std::vector<std::string>{EDGE_X86});
}

TEST(WindowOpener, PerUserChromeAloneIsFoundLast) {
  FakeOps ops;
  setWindowsVars(ops);
  ops.files = {CHROME_USER};
  openWindow(ops, installCandidates(ops), RUNDLL);
  EXPECT_EQ(programsStarted(ops), std::vector<std::string>{CHROME_USER});
  // All five places are tested, but only the last exists, so the four missing ones cause no start
  // attempt.
  EXPECT_EQ(ops.tested.size(), 5u);
}

TEST(WindowOpener, DirectoryInTheWayFailsToStartAndTheNextIsTried) {
  FakeOps ops;
  setWindowsVars(ops);
  ops.directories = {EDGE_X86};
  ops.files = {CHROME};
  openWindow(ops, installCandidates(ops), RUNDLL);
  // Edge under ProgramFiles does not exist and is passed over without a start, so the log goes
  // from the failed directory straight to Chrome.
  EXPECT_EQ(programsStarted(ops), (std::vector<std::string>{EDGE_X86, CHROME}));
}

TEST(WindowOpener, NothingStartsSoTheFallbackRunsHidden) {
  FakeOps ops;
  setWindowsVars(ops);
  ops.directories = {CHROME};  // tested and started, but fails
  openWindow(ops, installCandidates(ops), RUNDLL);
  // The first start is the Chrome directory that failed, the second is the fallback.
  ASSERT_EQ(ops.starts.size(), 2u);
  EXPECT_EQ(ops.starts[1].program, RUNDLL.program);
  EXPECT_EQ(ops.starts[1].args, RUNDLL.args);
  EXPECT_TRUE(ops.starts[1].hidden);
}

TEST(WindowOpener, FallbackThatCannotBeFoundIsNotStarted) {
  FakeOps ops;
  // The arguments are filled in but the program is empty, which shows that the program name alone
  // decides whether the fallback runs.
  openWindow(ops, {}, Launch{"", {appAddress()}});
  EXPECT_TRUE(ops.starts.empty());
}

TEST(WindowOpener, PathCandidatesKeepTheOrderAndLeaveOutMissingOnes) {
  FakeOps ops;
  // The map sorts its keys, so chromium comes first in it, yet Edge must come first in the result:
  // the order is that of the code's own list. Firefox is on the path but not in that list, so it
  // is never looked up.
  ops.onPath = {{"chromium", "/usr/bin/chromium"},
                {"google-chrome-stable", "/opt/google/chrome/google-chrome"},
                {"microsoft-edge", "/usr/bin/microsoft-edge"},
                {"firefox", "/usr/bin/firefox"}};
  EXPECT_EQ(pathCandidates(ops),
            (std::vector<std::string>{"/usr/bin/microsoft-edge",
                                      "/opt/google/chrome/google-chrome", "/usr/bin/chromium"}));
}

}  // namespace
