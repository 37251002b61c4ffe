/*
 * Converts text between UTF-8 and UTF-16 and turns Win32 error codes and HRESULTs into one-line
 * UTF-8 messages. Each conversion asks the system for the length first, then fills a string of
 * exactly that size. last_error_text and hresult_text both go through error_text, which narrows
 * the system's wide message.
 */
#include "platform/win32/text.h"

#include <objbase.h>

namespace win32 {

std::wstring wide(std::string_view utf8) {
  // The conversion call rejects a length of zero, so empty text is answered here.
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::string error_text(std::string_view what, DWORD code) {
  wchar_t* msg = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&msg), 0, nullptr);
  std::string text = n ? narrow(std::wstring_view(msg, n)) : std::string("error");
  if (msg) LocalFree(msg);
  // System messages end in a full stop and a line break; trimming lets the code follow directly,
  // as in "open: Access is denied (5)".
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  return std::string(what) + ": " + text + " (" + std::to_string(code) + ")";
}

std::string last_error_text(std::string_view what) { return error_text(what, GetLastError()); }

std::string hresult_text(std::string_view what, HRESULT hr) {
  char hex[16];
  wsprintfA(hex, "0x%08lX", static_cast<unsigned long>(hr));
  // The code appears twice, in decimal and in hex: 0x80070005 ends as "(2147942405) 0x80070005".
  return error_text(what, static_cast<DWORD>(hr)) + " " + hex;
}

bool ensure_sta() {
  // Runs once per thread and remembers the answer. A thread already in the multithreaded apartment
  // also counts as entered, so true does not prove a single-threaded one.
  thread_local const bool entered = [] {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    return SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE;
  }();
  return entered;
}

}  // namespace win32
