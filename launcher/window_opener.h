// Puts the app on screen: starts the first browser that can be started in app
// mode, or falls back to the system's URL handler. Reports nothing.
#pragma once

#include <string>
#include <vector>

#include "app_address.h"
#include "platform.h"

// The two arguments every browser candidate gets, in order.
std::vector<std::string> browserArgs();

// Windows: the five install locations (Edge under ProgramFiles(x86), Edge under
// ProgramFiles, Chrome under ProgramFiles, ProgramFiles(x86), LocalAppData), each
// the variable's value joined to the relative path with one backslash. A candidate
// whose variable is unset or empty is left out.
std::vector<std::string> installCandidates(SystemOps& ops);

// Linux: microsoft-edge, microsoft-edge-stable, google-chrome, google-chrome-stable,
// chromium, chromium-browser, each as found on the search path; missing ones left out.
std::vector<std::string> pathCandidates(SystemOps& ops);

// Tries each candidate in order: exists → start with browserArgs() → done; a missing
// one or a failed start moves on. When none started, starts `fallback` hidden (when
// it names a program), outcome ignored.
void openWindow(SystemOps& ops, const std::vector<std::string>& candidates,
                const Launch& fallback);
// The same with the platform's browserCandidates(ops) and urlHandler(ops, appAddress()).
void openWindow(SystemOps& ops);
void openWindow();  // with the real system
