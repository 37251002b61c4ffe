// The default window icon: the executable's application icon at the large-icon size, as RGBA
// pixels for the shell's windows and the tray.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/devices.h"
#include "platform/gdi.h"

namespace context {

using IconImage = platform::Image;

// The executable's application icon group.
inline constexpr int kAppIconGroup = 32512;

// A failed step: an HRESULT and, where the call gives none, a text of ours.
struct IconError {
  std::uint32_t code = 0;
  std::string text;
};

inline constexpr std::uint32_t kEFail = 0x80004005;
inline constexpr std::uint32_t kEInvalidArg = 0x80070057;
inline constexpr std::uint32_t kEOutOfMemory = 0x8007000E;
inline constexpr std::uint32_t kENotSupported = 0x80070032;

// HRESULT_FROM_WIN32: 0 and codes that are already HRESULTs stay as they are.
constexpr std::uint32_t hresult_from_win32(std::uint32_t code) {
  return static_cast<std::int32_t>(code) <= 0 ? code : 0x80070000u | (code & 0xFFFFu);
}

// The bitmap as width x height 32-bit pixels, blue, green, red, fourth byte, rows top to bottom.
std::variant<std::vector<std::uint8_t>, IconError> read_bitmap_pixels(platform::Gdi& gdi, platform::Hbitmap bitmap,
                                                                     int width, int height);

// The icon at SM_CXICON x SM_CYICON (32 for a dimension below 1), or why it could not be made.
// Every object made on the way is released on every path.
std::variant<IconImage, IconError> try_load_default_window_icon(platform::Gdi& gdi);

// The same, for the context record, which keeps no reason.
std::optional<IconImage> load_default_window_icon(platform::Gdi& gdi);

}  // namespace context
