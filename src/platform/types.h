// Win32-shaped value types and constants used across the platform interface.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Window handle; 0 is no window. The sim's handles carry their process's pid in the upper 32
// bits; Windows' own handles carry no such thing, so the core never reads it from them.
using Hwnd = std::uint64_t;
using Hmonitor = std::uint64_t;
using Pid = std::uint32_t;

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline Rect intersect(const Rect& a, const Rect& b) {
  Rect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
         a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
  if (r.empty()) return {};
  return r;
}

// Window styles (GWL_STYLE).
namespace ws {
inline constexpr std::uint32_t kOverlapped = 0x00000000;
inline constexpr std::uint32_t kMaximizeBox = 0x00010000;
inline constexpr std::uint32_t kMinimizeBox = 0x00020000;
inline constexpr std::uint32_t kThickFrame = 0x00040000;
inline constexpr std::uint32_t kSysMenu = 0x00080000;
inline constexpr std::uint32_t kCaption = 0x00C00000;
inline constexpr std::uint32_t kMaximize = 0x01000000;
inline constexpr std::uint32_t kClipChildren = 0x02000000;
inline constexpr std::uint32_t kClipSiblings = 0x04000000;
inline constexpr std::uint32_t kDisabled = 0x08000000;
inline constexpr std::uint32_t kVisible = 0x10000000;
inline constexpr std::uint32_t kMinimize = 0x20000000;
inline constexpr std::uint32_t kChild = 0x40000000;
inline constexpr std::uint32_t kPopup = 0x80000000;
inline constexpr std::uint32_t kOverlappedWindow = kCaption | kSysMenu | kThickFrame | kMinimizeBox | kMaximizeBox;
}  // namespace ws

// Extended window styles (GWL_EXSTYLE).
namespace ws_ex {
inline constexpr std::uint32_t kTopmost = 0x00000008;
inline constexpr std::uint32_t kTransparent = 0x00000020;
inline constexpr std::uint32_t kToolWindow = 0x00000080;
inline constexpr std::uint32_t kAppWindow = 0x00040000;
inline constexpr std::uint32_t kLayered = 0x00080000;
inline constexpr std::uint32_t kNoRedirectionBitmap = 0x00200000;
inline constexpr std::uint32_t kNoActivate = 0x08000000;
}  // namespace ws_ex

// GetWindowLong indices.
enum class WindowLong { kStyle = -16, kExStyle = -20 };

// ShowWindow commands.
enum class ShowCmd : int {
  kHide = 0,
  kShowNormal = 1,
  kShowMinimized = 2,
  kMaximize = 3,
  kShowNoActivate = 4,
  kShow = 5,
  kMinimize = 6,
  kShowMinNoActive = 7,
  kShowNa = 8,
  kRestore = 9,
};

// SetWindowPos insert-after values besides a real window handle.
namespace hwnd_insert {
inline constexpr Hwnd kTop = 0;
inline constexpr Hwnd kBottom = 1;
inline constexpr Hwnd kTopmost = static_cast<Hwnd>(-1);
inline constexpr Hwnd kNoTopmost = static_cast<Hwnd>(-2);
}  // namespace hwnd_insert

// SetWindowPos flags.
namespace swp {
inline constexpr std::uint32_t kNoSize = 0x0001;
inline constexpr std::uint32_t kNoMove = 0x0002;
inline constexpr std::uint32_t kNoZOrder = 0x0004;
inline constexpr std::uint32_t kNoActivate = 0x0010;
inline constexpr std::uint32_t kFrameChanged = 0x0020;
inline constexpr std::uint32_t kShowWindow = 0x0040;
inline constexpr std::uint32_t kHideWindow = 0x0080;
inline constexpr std::uint32_t kNoOwnerZOrder = 0x0200;
}  // namespace swp

// GetAncestor flags.
enum class Ancestor { kParent = 1, kRoot = 2, kRootOwner = 3 };

// Messages the core sends.
namespace wm {
inline constexpr std::uint32_t kClose = 0x0010;
inline constexpr std::uint32_t kSysCommand = 0x0112;
// Undocumented message that asks Progman to create the WorkerW behind the desktop icons.
inline constexpr std::uint32_t kSpawnWorker = 0x052C;
}  // namespace wm

// SendMessageTimeout flags.
namespace smto {
inline constexpr std::uint32_t kNormal = 0x0000;
inline constexpr std::uint32_t kAbortIfHung = 0x0002;
}  // namespace smto

// Virtual-key codes the core reads or sends.
namespace vk {
inline constexpr int kLButton = 0x01;
inline constexpr int kRButton = 0x02;
inline constexpr int kShift = 0x10;
inline constexpr int kControl = 0x11;
inline constexpr int kMenu = 0x12;  // Alt
inline constexpr int kSpace = 0x20;
inline constexpr int kLWin = 0x5B;
inline constexpr int kMediaNext = 0xB0;
inline constexpr int kMediaPrev = 0xB1;
inline constexpr int kMediaPlayPause = 0xB3;
inline constexpr int kVolumeMute = 0xAD;
inline constexpr int kVolumeDown = 0xAE;
inline constexpr int kVolumeUp = 0xAF;
}  // namespace vk

}  // namespace platform
