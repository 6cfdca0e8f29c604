// The Windows platform layer: environment, file attributes and process starts
// through the wide-character API, the listener's exclusive binding, the clock and
// the immediate exit. Strings cross this boundary as UTF-8.
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "data_folder.h"
#include "platform.h"
#include "window_opener.h"

namespace {

std::wstring widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(n > 0 ? n : 0, L'\0');
  if (n > 0) {
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  }
  return wide;
}

std::string narrow(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string text(n > 0 ? n : 0, '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                        nullptr, nullptr);
  }
  return text;
}

std::wstring readEnv(const wchar_t* name) {
  DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  // The value can change between the two calls; retry until it fits.
  while (size > 0) {
    std::wstring value(size, L'\0');
    DWORD got = GetEnvironmentVariableW(name, value.data(), size);
    if (got < size) {
      value.resize(got);
      return value;
    }
    size = got;
  }
  return std::wstring();
}

// Attributes of `path`, or INVALID_FILE_ATTRIBUTES when they cannot be read.
DWORD attributesOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    return INVALID_FILE_ATTRIBUTES;
  }
  return data.dwFileAttributes;
}

// The attributes above are a link's own; opening it without access reaches its target.
bool targetExists(const std::wstring& path) {
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE target = CreateFileW(path.c_str(), 0, share, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) return false;
  CloseHandle(target);
  return true;
}

bool isFile(const std::wstring& path) {
  DWORD attributes = attributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// One argument as the C runtime and CommandLineToArgvW read it back: quoted when it
// is empty or holds white space or a quote; backslashes are literal except before a
// quote, where they are doubled.
void appendArgument(std::wstring& line, const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') line.append(backslashes * 2 + 1, L'\\');
    else line.append(backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// The program name is read up to the next quote, without escapes (paths hold no quotes).
std::wstring commandLine(const std::wstring& program, const std::vector<std::string>& args) {
  std::wstring line;
  if (program.find_first_of(L" \t") == std::wstring::npos) line = program;
  else line = L"\"" + program + L"\"";
  for (const std::string& arg : args) {
    line += L' ';
    appendArgument(line, widen(arg));
  }
  return line;
}

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

struct AttributeListDeleter {
  void operator()(LPPROC_THREAD_ATTRIBUTE_LIST list) const {
    DeleteProcThreadAttributeList(list);
    HeapFree(GetProcessHeap(), 0, list);
  }
};
using UniqueAttributeList = std::unique_ptr<_PROC_THREAD_ATTRIBUTE_LIST, AttributeListDeleter>;

// A list that lets the child inherit `*handle` and nothing else: the launcher's own
// sockets are inheritable, and a browser holding the listener would keep the port
// taken after the launcher is gone.
UniqueAttributeList inheritOnly(HANDLE* handle) {
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  auto* raw = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(HeapAlloc(GetProcessHeap(), 0, size));
  if (!raw) return nullptr;
  if (!InitializeProcThreadAttributeList(raw, 1, 0, &size)) {
    HeapFree(GetProcessHeap(), 0, raw);
    return nullptr;
  }
  UniqueAttributeList list(raw);
  if (!UpdateProcThreadAttribute(raw, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handle,
                                 sizeof(HANDLE), nullptr, nullptr)) {
    return nullptr;
  }
  return list;
}

bool startProcess(const std::wstring& program, const std::vector<std::string>& args,
                  bool hidden) {
  if (program.empty()) return false;
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inheritable, OPEN_EXISTING, 0, nullptr);
  if (nul == INVALID_HANDLE_VALUE) return false;
  UniqueHandle nulOwner(nul);
  UniqueAttributeList attributes = inheritOnly(&nul);
  if (!attributes) return false;

  STARTUPINFOEXW info{};
  info.StartupInfo.cb = sizeof(info);
  info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  info.StartupInfo.hStdInput = nul;
  info.StartupInfo.hStdOutput = nul;
  info.StartupInfo.hStdError = nul;
  if (hidden) {
    info.StartupInfo.dwFlags |= STARTF_USESHOWWINDOW;
    info.StartupInfo.wShowWindow = SW_HIDE;
  }
  info.lpAttributeList = attributes.get();

  std::wstring line = commandLine(program, args);
  PROCESS_INFORMATION process{};
  BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                &info.StartupInfo, &process);
  if (!started) return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// A PATH entry names a folder only when it is fully qualified ("C:\..." or "\\server\...");
// anything else would be read against the current folder.
bool isFullyQualified(const std::wstring& dir) {
  auto slash = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  if (dir.size() >= 3 && iswalpha(dir[0]) && dir[1] == L':' && slash(dir[2])) return true;
  return dir.size() >= 3 && slash(dir[0]) && slash(dir[1]);
}

std::vector<std::wstring> splitList(const std::wstring& list) {
  std::vector<std::wstring> parts;
  size_t begin = 0;
  while (begin <= list.size()) {
    size_t end = list.find(L';', begin);
    if (end == std::wstring::npos) end = list.size();
    std::wstring part = list.substr(begin, end - begin);
    if (part.size() >= 2 && part.front() == L'"' && part.back() == L'"') {
      part = part.substr(1, part.size() - 2);
    }
    if (!part.empty()) parts.push_back(part);
    begin = end + 1;
  }
  return parts;
}

class Win32Ops : public SystemOps {
 public:
  std::string env(const std::string& name) override { return narrow(readEnv(widen(name).c_str())); }

  bool exists(const std::string& path) override {
    std::wstring wide = widen(path);
    DWORD attributes = attributesOf(wide);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    return targetExists(wide);
  }

  bool start(const std::string& program, const std::vector<std::string>& args,
             bool hidden) override {
    return startProcess(widen(program), args, hidden);
  }

  std::string findOnPath(const std::string& name) override {
    std::wstring pathExt = readEnv(L"PATHEXT");
    if (pathExt.empty()) pathExt = L".COM;.EXE;.BAT;.CMD";
    std::vector<std::wstring> extensions = splitList(pathExt);
    std::wstring base = widen(name);
    for (std::wstring dir : splitList(readEnv(L"PATH"))) {
      if (!isFullyQualified(dir)) continue;
      if (dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
      for (const std::wstring& extension : extensions) {
        std::wstring candidate = dir + base + extension;
        if (isFile(candidate)) return narrow(candidate);
      }
    }
    return std::string();
  }
};

// Closes a file handle when it goes out of scope.
struct FileHandle {
  explicit FileHandle(HANDLE h) : handle(h) {}
  ~FileHandle() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE handle;
};

bool writeAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    DWORD wrote = 0;
    if (!WriteFile(file, bytes.data(), chunk, &wrote, nullptr) || wrote == 0) return false;
    bytes.remove_prefix(wrote);
  }
  return true;
}

class Win32Files : public FileOps {
 public:
  Read read(const std::string& path, std::size_t limit, std::string& bytes) override {
    bytes.clear();
    // Shared for everything, so a virus scanner or backup reading it does not stop us.
    FileHandle file(CreateFileW(widen(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Read::missing
                                                                            : Read::failed;
    }
    char chunk[16384];
    while (bytes.size() <= limit) {
      DWORD got = 0;
      if (!ReadFile(file.handle, chunk, sizeof chunk, &got, nullptr)) return Read::failed;
      if (got == 0) break;
      bytes.append(chunk, got);
    }
    if (bytes.size() > limit + 1) bytes.resize(limit + 1);
    return Read::ok;
  }

  // Folder by folder from the drive or share down; those that exist are passed by.
  bool makeFolders(const std::string& path) override {
    const std::wstring wide = widen(path);
    for (std::size_t at = wide.find_first_of(L"\\/", 3);; at = wide.find_first_of(L"\\/", at + 1)) {
      const std::wstring folder = wide.substr(0, at);
      // Failures are passed by (a share's own name cannot be made, a folder may exist):
      // the check below says whether the folder is there.
      CreateDirectoryW(folder.c_str(), nullptr);
      if (at == std::wstring::npos) break;
    }
    const DWORD attributes = attributesOf(wide);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool replace(const std::string& path, std::string_view bytes) override {
    const std::wstring target = widen(path);
    const std::wstring temporary = target + L".tmp";
    {
      FileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
      if (file.handle == INVALID_HANDLE_VALUE) return false;
      if (!writeAll(file.handle, bytes) || !FlushFileBuffers(file.handle)) {
        CloseHandle(file.handle);
        file.handle = INVALID_HANDLE_VALUE;
        DeleteFileW(temporary.c_str());
        return false;
      }
    }
    if (!MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      DeleteFileW(temporary.c_str());
      return false;
    }
    return true;
  }

  bool rename(const std::string& from, const std::string& to) override {
    return MoveFileExW(widen(from).c_str(), widen(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
};

}  // namespace

std::string dataFolder(SystemOps& ops) { return localAppDataFolder(ops); }

std::string pathIn(const std::string& folder, const std::string& name) {
  return folder + (!folder.empty() && (folder.back() == '\\' || folder.back() == '/') ? "" : "\\") + name;
}

FileOps& fileOps() {
  static Win32Files files;
  return files;
}

SystemOps& systemOps() {
  static Win32Ops ops;
  return ops;
}

std::vector<std::string> browserCandidates(SystemOps& ops) { return installCandidates(ops); }

Launch urlHandler(SystemOps& ops, const std::string& address) {
  return Launch{ops.findOnPath("rundll32"), {"url.dll,FileProtocolHandler", address}};
}

// Address reuse on Windows would let a second process bind the same port, so it is
// never set here; exclusive use makes a second start's bind fail.
bool prepareListener(std::intptr_t nativeSocket) {
  SOCKET socket = static_cast<SOCKET>(nativeSocket);
  BOOL on = TRUE;
  return setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
                    sizeof(on)) == 0;
}

// The unbiased interrupt time leaves out the time spent asleep or hibernating.
std::int64_t monotonicSeconds() {
  ULONGLONG hundredNanoseconds = 0;
  QueryUnbiasedInterruptTime(&hundredNanoseconds);
  return static_cast<std::int64_t>(hundredNanoseconds / 10'000'000);
}

// Windows has no per-process descriptor limit for sockets.
std::size_t raiseDescriptorLimit() { return 1 << 20; }

void reportProblem(const std::string& text) {
  MessageBoxW(nullptr, widen(text).c_str(), L"Quillora", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

void logFault(const std::string& text) { OutputDebugStringW(widen(text + '\n').c_str()); }

void exitNow(int status) {
  // TerminateProcess skips the DLL detach work that ExitProcess does under the loader lock.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  ExitProcess(static_cast<UINT>(status));
}
