// Stands in for a browser or rundll32: appends one JSON line saying how it was started
// to the file named by QUILLORA_FAKE_LOG, then stays alive QUILLORA_FAKE_HOLD_MS.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

std::string utf8(const wchar_t* text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      wsprintfA(buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::wstring env(const wchar_t* name) {
  wchar_t buf[4096];
  DWORD n = GetEnvironmentVariableW(name, buf, 4096);
  return n > 0 && n < 4096 ? std::wstring(buf, n) : std::wstring();
}

const char* typeName(HANDLE handle) {
  switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR: return "char";
    case FILE_TYPE_DISK: return "disk";
    case FILE_TYPE_PIPE: return "pipe";
    default: return "unknown";
  }
}

// What the standard streams are: their types, whether input is at its end at once and
// whether output takes a write (both true of the null device).
std::string streams() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  char byte;
  DWORD got = 1;
  bool inEmpty = ReadFile(in, &byte, 1, &got, nullptr) && got == 0;
  DWORD put = 0;
  bool outTakes = WriteFile(out, "x", 1, &put, nullptr) && put == 1;
  return std::string("{\"in\":\"") + typeName(in) + "\",\"out\":\"" + typeName(out) +
         "\",\"err\":\"" + typeName(err) + "\",\"inEmpty\":" + (inEmpty ? "true" : "false") +
         ",\"outTakes\":" + (outTakes ? "true" : "false") + "}";
}

}  // namespace

int main() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::string args = "[";
  for (int i = 1; i < argc; ++i) args += (i > 1 ? "," : "") + quoted(utf8(argv[i]));
  args += "]";
  STARTUPINFOW info{};
  info.cb = sizeof(info);
  GetStartupInfoW(&info);
  bool hidden = (info.dwFlags & STARTF_USESHOWWINDOW) && info.wShowWindow == SW_HIDE;

  std::string line = "{\"exe\":" + quoted(utf8(self)) + ",\"line\":" +
                     quoted(utf8(GetCommandLineW())) + ",\"args\":" + args +
                     ",\"hidden\":" + (hidden ? "true" : "false") + ",\"streams\":" + streams() +
                     ",\"mark\":" + quoted(utf8(env(L"QUILLORA_FAKE_MARK").c_str())) + "}\n";
  std::wstring log = env(L"QUILLORA_FAKE_LOG");
  HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD put = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &put, nullptr);
    CloseHandle(file);
  }
  std::wstring hold = env(L"QUILLORA_FAKE_HOLD_MS");
  if (!hold.empty()) Sleep(static_cast<DWORD>(_wtoi(hold.c_str())));
  return 0;
}
