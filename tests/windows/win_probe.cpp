// Drives the Windows platform layer for the tests, under wine. Usage:
//   win_probe [--set NAME=VALUE | --unset NAME | --cwd DIR]... COMMAND ARGS...
// The options change the probe's own environment and folder first, so whatever it runs
// or starts sees them. Commands print one JSON line:
//   sockopt                      the listener options after prepareListener
//   find NAME                    findOnPath(NAME)
//   candidates                   browserCandidates() and urlHandler()
//   start LISTFILE MODE          start the program named first in LISTFILE (UTF-8, items
//                                separated by NUL) with the rest as its arguments; MODE
//                                "hidden" or "shown"
//   handles PROGRAM N            the probe's handle count before and after N starts
//   run PROGRAM                  runs PROGRAM, waits, says and exits with its status
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform.h"
#include "window_opener.h"

namespace {

std::string utf8(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
  return out;
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string list(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + quoted(items[i]);
  return out + "]";
}

int say(const std::string& json) {
  std::string line = json + "\n";
  DWORD put = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &put,
            nullptr);
  return 0;
}

int fail(const std::string& why) {
  say("{\"error\":" + quoted(why) + "}");
  return 2;
}

std::string flag(bool value) { return value ? "true" : "false"; }

int sockopt() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return fail("WSAStartup");
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return fail("socket");
  bool prepared = prepareListener(static_cast<std::intptr_t>(s));
  BOOL exclusive = FALSE, reuse = FALSE;
  int size = sizeof(BOOL);
  getsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<char*>(&exclusive), &size);
  size = sizeof(BOOL);
  getsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<char*>(&reuse), &size);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool bound = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  closesocket(s);
  return say("{\"prepared\":" + flag(prepared) + ",\"exclusive\":" + flag(exclusive != 0) +
             ",\"reuse\":" + flag(reuse != 0) + ",\"bound\":" + flag(bound) + "}");
}

bool readArgs(const std::wstring& file, std::vector<std::string>& args) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::string all;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof(buf), &got, nullptr) && got > 0) all.append(buf, got);
  CloseHandle(h);
  size_t begin = 0;
  while (begin <= all.size()) {
    size_t end = all.find('\0', begin);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(begin, end - begin));
    begin = end + 1;
  }
  return true;
}

int start(const std::wstring& listFile, const std::wstring& mode) {
  std::vector<std::string> args;
  if (!readArgs(listFile, args)) return fail("cannot read the list file");
  std::string program = args.front();
  args.erase(args.begin());
  bool started = systemOps().start(program, args, mode == L"hidden");
  return say("{\"started\":" + flag(started) + "}");
}

// The probe's open handles, counted by asking about each small handle value (wine's
// GetProcessHandleCount always answers 0).
int openHandles() {
  int count = 0;
  for (std::uintptr_t value = 4; value < (1u << 18); value += 4) {
    DWORD flags;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
  }
  return count;
}

int handles(const std::wstring& program, int times) {
  int before = openHandles();
  int started = 0;
  for (int i = 0; i < times; ++i) started += systemOps().start(utf8(program), {}, false) ? 1 : 0;
  int after = openHandles();
  return say("{\"started\":" + std::to_string(started) + ",\"before\":" + std::to_string(before) +
             ",\"after\":" + std::to_string(after) + "}");
}

int run(const std::wstring& program) {
  std::wstring line = L"\"" + program + L"\"";
  STARTUPINFOW info{};
  info.cb = sizeof(info);
  PROCESS_INFORMATION process{};
  // Wine can fail a start now and then when the machine is busy; one more try after a
  // pause keeps that from reading as a fault of the program under test.
  bool started = false;
  DWORD error = 0;
  for (int attempt = 0; attempt < 2 && !started; ++attempt) {
    if (attempt) Sleep(1000);
    std::wstring writable = line;
    started = CreateProcessW(program.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &info, &process);
    if (!started) error = GetLastError();
  }
  if (!started) return fail("cannot start " + utf8(program) + ": error " + std::to_string(error));
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  say("{\"status\":" + std::to_string(status) + "}");
  return static_cast<int>(status);
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  int i = 1;
  for (; i + 1 < argc; i += 2) {
    std::wstring option = argv[i], value = argv[i + 1];
    if (option == L"--set") {
      size_t eq = value.find(L'=', 1);
      if (eq == std::wstring::npos) return fail("--set wants NAME=VALUE");
      SetEnvironmentVariableW(value.substr(0, eq).c_str(), value.substr(eq + 1).c_str());
    } else if (option == L"--unset") {
      SetEnvironmentVariableW(value.c_str(), nullptr);
    } else if (option == L"--cwd") {
      if (!SetCurrentDirectoryW(value.c_str())) return fail("cannot enter " + utf8(value));
    } else {
      break;
    }
  }
  if (i >= argc) return fail("no command");
  std::wstring command = argv[i];
  auto arg = [&](int k) { return i + k < argc ? std::wstring(argv[i + k]) : std::wstring(); };
  if (command == L"sockopt") return sockopt();
  if (command == L"find") {
    return say("{\"found\":" + quoted(systemOps().findOnPath(utf8(arg(1)))) + "}");
  }
  if (command == L"candidates") {
    Launch handler = urlHandler(systemOps(), appAddress());
    return say("{\"browsers\":" + list(browserCandidates(systemOps())) + ",\"handler\":" +
               quoted(handler.program) + ",\"handlerArgs\":" + list(handler.args) + "}");
  }
  if (command == L"start") return start(arg(1), arg(2));
  if (command == L"handles") return handles(arg(1), _wtoi(arg(2).c_str()));
  if (command == L"run") return run(arg(1));
  return fail("unknown command " + utf8(command));
}
