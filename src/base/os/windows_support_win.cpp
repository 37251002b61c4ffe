/*
 * Fetches the system's message for an error code and converts text between UTF-16 and UTF-8, in
 * both directions by asking the API for the length first and then filling a string of that size.
 */
#include "base/os/windows_support.h"

namespace base::os::windows {

std::string error_text(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // When no message is found n is 0 and the view is empty, which selects the numbered fallback
  // below.
  std::wstring_view wide(text ? text : L"", n);
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ')) wide.remove_suffix(1);
  std::string out = wide.empty() ? "Windows error " + std::to_string(code) : to_utf8(wide);
  // The system allocated this buffer; it is freed only now because wide points into it.
  if (text) ::LocalFree(text);
  return out;
}

std::string to_utf8(std::wstring_view text) {
  // The API treats a length of 0 as an error, so empty text never reaches it.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring to_wide(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), n);
  return out;
}

}  // namespace base::os::windows
