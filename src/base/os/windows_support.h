// What the Windows implementation files of this folder share. Only they include it: it brings
// <windows.h>, whose macros the rest of the code must not meet.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

namespace base::os::windows {

// The system's description of an error code ("The system cannot find the file specified."), in
// UTF-8; "Windows error <n>" when it has none.
std::string error_text(DWORD code);
inline std::string last_error_text() { return error_text(::GetLastError()); }

// UTF-16 text of the system and UTF-8 of the rest of the code.
std::string to_utf8(std::wstring_view text);
std::wstring to_wide(std::string_view text);

}  // namespace base::os::windows
