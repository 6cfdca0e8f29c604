/*
 * Builds the folder path from environment variables alone: each rule checks that the value is a
 * full path, then withName joins the app's own name to it.
 */
#include "data_folder.h"

#include <cctype>

namespace {

// The folder must not be empty, since back() is read; both callers check that first. Trailing
// separators are dropped down to one character, so "/data/" gives "/data/quillora" and "/" gives
// "/quillora".
std::string withName(std::string folder, char separator, const char* name) {
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == separator)) folder.pop_back();
  if (folder.back() != separator) folder += separator;
  return folder + name;
}

// "C:AppData" fails for lack of a slash after the colon: it is relative to that drive's current
// folder.
bool isWindowsFullPath(const std::string& path) {
  auto slash = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
      slash(path[2]))
    return true;
  return path.size() >= 3 && slash(path[0]) && slash(path[1]);
}

}  // namespace

std::string xdgDataFolder(SystemOps& ops) {
  const std::string data = ops.env("XDG_DATA_HOME");
  if (!data.empty() && data[0] == '/') return withName(data, '/', "quillora");
  const std::string home = ops.env("HOME");
  if (!home.empty() && home[0] == '/') return withName(home, '/', ".local/share/quillora");
  return "";
}

std::string localAppDataFolder(SystemOps& ops) {
  const std::string local = ops.env("LOCALAPPDATA");
  return isWindowsFullPath(local) ? withName(local, '\\', "Quillora") : "";
}
