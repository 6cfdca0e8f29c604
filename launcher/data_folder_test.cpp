/*
 * Checks both folder rules on any platform by handing them a fake environment. Each case builds a
 * fresh EnvOps from its own variables, so no case depends on the real environment or on another
 * case.
 */
#include "data_folder.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// An environment and nothing else.
class EnvOps : public SystemOps {
 public:
  explicit EnvOps(std::map<std::string, std::string> vars) : vars_(std::move(vars)) {}
  std::string env(const std::string& name) override {
    auto it = vars_.find(name);
    // An unset variable reads as an empty string, so the rules cannot tell it from one set to
    // nothing.
    return it == vars_.end() ? "" : it->second;
  }
  // The rules under test call only env; these overrides are here because the class must be
  // concrete to be created.
  bool exists(const std::string&) override { return false; }
  bool start(const std::string&, const std::vector<std::string>&, bool) override { return false; }
  std::string findOnPath(const std::string&) override { return ""; }

 private:
  std::map<std::string, std::string> vars_;
};

// A relative XDG_DATA_HOME falls back to HOME instead of failing, and "~" is refused because only
// a shell expands it.
TEST(DataFolder, XdgDataHomeWhenAbsoluteElseHomeElseNone) {
  struct Case {
    std::map<std::string, std::string> vars;
    const char* folder;
  } cases[] = {
      {{{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/ada"}}, "/data/quillora"},
      {{{"XDG_DATA_HOME", "/data/"}}, "/data/quillora"},
      {{{"HOME", "/home/ada"}}, "/home/ada/.local/share/quillora"},
      {{{"HOME", "/home/ada/"}}, "/home/ada/.local/share/quillora"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/ada"}}, "/home/ada/.local/share/quillora"},
      // relative: it would depend on where the launcher was started
      {{{"XDG_DATA_HOME", "data"}, {"HOME", "/home/ada"}}, "/home/ada/.local/share/quillora"},
      {{{"XDG_DATA_HOME", "data"}, {"HOME", "home"}}, ""},
      {{{"HOME", "~"}}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    EnvOps ops(c.vars);
    // The map is ordered by name, so when both variables are set the message shows the value of
    // HOME.
    EXPECT_EQ(xdgDataFolder(ops), c.folder) << (c.vars.empty() ? "no variables" : c.vars.begin()->second);
  }
}

// Forward slashes inside the value are kept and only the join uses a backslash, so
// "d:/profiles/ada" gives "d:/profiles/ada\Quillora". "\Users\ada" is refused because it names no
// drive or server.
TEST(DataFolder, LocalAppDataWhenFullyQualified) {
  struct Case {
    const char* localAppData;
    const char* folder;
  } cases[] = {
      {"C:\\Users\\ada\\AppData\\Local", "C:\\Users\\ada\\AppData\\Local\\Quillora"},
      {"C:\\Users\\ada\\AppData\\Local\\", "C:\\Users\\ada\\AppData\\Local\\Quillora"},
      {"d:/profiles/ada", "d:/profiles/ada\\Quillora"},
      {"\\\\server\\home\\ada", "\\\\server\\home\\ada\\Quillora"},
      {"", ""},
      {"AppData\\Local", ""},
      {"C:AppData", ""},
      {"\\Users\\ada", ""},
  };
  for (const Case& c : cases) {
    EnvOps ops(std::map<std::string, std::string>{{"LOCALAPPDATA", c.localAppData}});
    EXPECT_EQ(localAppDataFolder(ops), c.folder) << c.localAppData;
  }
}

}  // namespace
