// Where the learner's progress is kept, by each platform's rules. Both rules are plain
// functions over the environment, so either can be tested anywhere; the platform layer
// picks its own (dataFolder in platform.h).
#pragma once

#include <string>

#include "platform.h"

// Linux and other POSIX systems: "$XDG_DATA_HOME/quillora" when that variable holds an
// absolute path, else "$HOME/.local/share/quillora" when HOME does; "" (no folder)
// when neither does. A relative path would depend on where the launcher was started.
std::string xdgDataFolder(SystemOps& ops);
// Windows: "%LOCALAPPDATA%\Quillora" when the variable holds a fully qualified path
// ("C:\..." or "\\server\..."), else "".
std::string localAppDataFolder(SystemOps& ops);
