// Device and media areas. Their sim models arrive with the features that first use them; each
// method states the Windows call it stands for.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/gdi.h"
#include "platform/types.h"

namespace platform {

// GetSystemPowerStatus.
struct PowerStatus {
  bool on_ac = true;
  bool has_battery = false;
  std::optional<int> percent;  // 0..100
  bool charging = false;
  bool saver = false;
};

// SYSTEM_POWER_STATUS as GetSystemPowerStatus fills it in.
struct SystemPowerStatus {
  std::uint8_t ac_line_status = 255;        // 0 offline, 1 online, 255 unknown
  std::uint8_t battery_flag = 255;          // 1 high, 2 low, 4 critical, 8 charging, 128 none; 255 unknown
  std::uint8_t battery_life_percent = 255;  // 255 unknown
  std::uint8_t system_status_flag = 0;      // 1: battery saver on
  std::uint32_t battery_life_time = 0xFFFFFFFF;       // seconds; 0xFFFFFFFF unknown
  std::uint32_t battery_full_life_time = 0xFFFFFFFF;
};

class Power {
 public:
  virtual ~Power() = default;
  virtual std::optional<PowerStatus> get_power_status() = 0;  // nullopt when the call fails
  // SetSuspendState(FALSE, FALSE, FALSE): the computer sleeps, also where hibernation is on;
  // it returns once the computer has woken again.
  virtual base::Status suspend() = 0;
  // LockWorkStation.
  virtual base::Status lock_workstation() = 0;
  // The raw status; nullopt when the call fails.
  virtual std::optional<SystemPowerStatus> get_system_power_status() = 0;
};

// Windows.Media.Control: the media sessions of the applications that own the system media
// controls. An asynchronous call gives an operation; waiting for it always takes a time limit, so
// an application that never answers cannot hold its caller.
template <class T>
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  // The result, the operation's failure, or an error when `limit` passed first (the operation
  // is then left to itself).
  virtual base::Result<T> wait_for(std::chrono::milliseconds limit) = 0;
};
template <class T>
using Async = std::unique_ptr<AsyncOperation<T>>;

// GlobalSystemMediaTransportControlsSessionPlaybackStatus.Playing.
inline constexpr int kPlaybackPlaying = 4;

// GetTimelineProperties: Position and EndTime in 100-ns ticks, nullopt where the read failed.
struct MediaTimeline {
  std::optional<std::int64_t> position;
  std::optional<std::int64_t> end_time;
};

// The thumbnail's IRandomAccessStreamWithContentType and a DataReader on it.
class MediaStream {
 public:
  virtual ~MediaStream() = default;
  virtual base::Result<std::uint64_t> size() = 0;
  virtual base::Result<std::u16string> content_type() = 0;
  // CreateDataReader, LoadAsync(count), then ReadBytes of `count` bytes.
  virtual Async<std::vector<std::uint8_t>> load(std::uint32_t count) = 0;
};

// IRandomAccessStreamReference of the cover.
class MediaThumbnail {
 public:
  virtual ~MediaThumbnail() = default;
  virtual Async<std::unique_ptr<MediaStream>> open_read() = 0;  // OpenReadAsync
};

// GlobalSystemMediaTransportControlsSessionMediaProperties.
class MediaProperties {
 public:
  virtual ~MediaProperties() = default;
  virtual base::Result<std::u16string> title() = 0;
  virtual base::Result<std::u16string> artist() = 0;
  virtual std::unique_ptr<MediaThumbnail> thumbnail() = 0;  // null: no cover
};

// GlobalSystemMediaTransportControlsSession.
class MediaSession {
 public:
  virtual ~MediaSession() = default;
  virtual Async<std::unique_ptr<MediaProperties>> media_properties() = 0;  // TryGetMediaPropertiesAsync
  virtual base::Result<std::u16string> source_app_id() = 0;                // SourceAppUserModelId
  virtual base::Result<int> playback_status() = 0;                         // GetPlaybackInfo().PlaybackStatus
  virtual base::Result<MediaTimeline> timeline() = 0;                      // GetTimelineProperties
  // TrySkipNextAsync, TrySkipPreviousAsync, TryTogglePlayPauseAsync: the call may fail at once;
  // the operation tells whether the application took the request.
  enum class Action { kNext, kPrevious, kTogglePlayPause };
  virtual base::Result<Async<bool>> request(Action action) = 0;
};

// GlobalSystemMediaTransportControlsSessionManager.
class MediaSessionManager {
 public:
  virtual ~MediaSessionManager() = default;
  // GetCurrentSession; null when no application owns the controls.
  virtual base::Result<std::unique_ptr<MediaSession>> current_session() = 0;
};

class Media {
 public:
  virtual ~Media() = default;
  virtual Async<std::unique_ptr<MediaSessionManager>> request_manager() = 0;  // RequestAsync
};

// An RGBA picture, rows top to bottom.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// Shell items, icons, thumbnails and shortcuts.
struct ShortcutInfo {
  std::filesystem::path target;
  std::string arguments;
  std::filesystem::path icon_path;
  int icon_index = 0;
};

// SIIGBF flags of IShellItemImageFactory::GetImage.
namespace siigbf {
inline constexpr std::uint32_t kBiggerSizeOk = 0x1;
inline constexpr std::uint32_t kIconOnly = 0x4;
inline constexpr std::uint32_t kThumbnailOnly = 0x8;
}  // namespace siigbf

// IShellItemImageFactory of one shell item.
class ShellImageFactory {
 public:
  virtual ~ShellImageFactory() = default;
  // GetImage({width, height}, flags): a new bitmap that belongs to the caller (Gdi::delete_object),
  // or the failure. With kThumbnailOnly it fails when the shell has no thumbnail of the file;
  // with kIconOnly it gives the item's icon even when the file has a thumbnail;
  // with kBiggerSizeOk the bitmap may be larger than asked.
  virtual base::Result<Hbitmap> get_image(int width, int height, std::uint32_t flags) = 0;
};

// An IShellItem.
class ShellItem {
 public:
  virtual ~ShellItem() = default;
  // QueryInterface for IShellItemImageFactory; null when the item has none.
  virtual std::unique_ptr<ShellImageFactory> image_factory() = 0;
  // GetDisplayName(SIGDN_NORMALDISPLAY), its memory released; nothing when it fails or the text
  // is not valid UTF-16.
  virtual std::optional<std::string> display_name() = 0;
};

// A shortcut loaded through IShellLinkW and IPersistFile.
class ShellLink {
 public:
  virtual ~ShellLink() = default;
  struct IconLocation {
    std::string path;  // empty when the shortcut has no icon location of its own
    int index = 0;
  };
  // IShellLinkW::GetIconLocation into a buffer of 1024 UTF-16 units.
  virtual base::Result<IconLocation> icon_location() = 0;
  virtual base::Status set_icon_location(const std::string& path, int index) = 0;
  // IPersistFile::Save(nullptr, TRUE).
  virtual base::Status save() = 0;
};

namespace abm {
inline constexpr std::uint32_t kGetState = 0x4;
inline constexpr std::uint32_t kSetState = 0xA;
}  // namespace abm
namespace abs {
inline constexpr std::intptr_t kAutohide = 0x1;
inline constexpr std::intptr_t kAlwaysOnTop = 0x2;
}  // namespace abs

class ShellItems {
 public:
  virtual ~ShellItems() = default;
  // SHCreateItemFromParsingName(path, no bind context, IID_IShellItem), after the calling thread
  // has entered a single-threaded apartment (once per thread, never left). Null when it fails,
  // as for a path that does not exist.
  virtual std::unique_ptr<ShellItem> item_from_parsing_name(const std::filesystem::path& path) = 0;
  // IShellItemImageFactory::GetImage with icons allowed.
  virtual base::Result<Image> icon(const std::filesystem::path& file, int size) = 0;
  // IShellLinkW + IPersistFile::Load.
  virtual base::Result<ShortcutInfo> read_shortcut(const std::filesystem::path& lnk) = 0;
  // The Applications folder (shell:AppsFolder): display name and parsing name of each entry; an
  // error when the folder cannot be read.
  struct AppEntry {
    std::string name;
    std::string app_id;
    std::optional<std::filesystem::path> path;
  };
  virtual base::Result<std::vector<AppEntry>> applications() = 0;
  // A string of the file's version resource in its first translation ("FileDescription",
  // "ProductName"); nothing when the file has none.
  virtual std::optional<std::string> version_string(const std::filesystem::path& exe, const std::string& name) = 0;
  // SHAppBarMessage with an APPBARDATA of cbSize 48, hWnd `bar`, lParam `lparam` and every other
  // field 0. ABM_GETSTATE answers the taskbar state (bit 0 ABS_AUTOHIDE, bit 1 ABS_ALWAYSONTOP);
  // ABM_SETSTATE sets it from lParam and answers 0.
  virtual std::uintptr_t app_bar_message(std::uint32_t message, Hwnd bar, std::intptr_t lparam) = 0;
  // SHAppBarMessage ABM_NEW (once per window), then ABM_QUERYPOS and ABM_SETPOS with ABE_TOP:
  // window `bar` keeps `strip` at the top edge of its monitor for itself, and the monitor's work
  // area (where the desktop lays its icons and windows maximise) starts below it. False when the
  // shell refuses. A destroyed window's strip goes back to the work area.
  virtual bool reserve_top_strip(Hwnd bar, const Rect& strip) = 0;
  // ABM_REMOVE: the strip of `bar`, if any, goes back to the work area.
  virtual void release_strip(Hwnd bar) = 0;
  // CoCreateInstance(CLSID_ShellLink) and IPersistFile::Load with STGM_READWRITE when `writable`,
  // else STGM_READ; null when a step fails.
  virtual std::unique_ptr<ShellLink> load_shell_link(const std::filesystem::path& lnk, bool writable) = 0;
  // SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr): icons changed.
  virtual void notify_icons_changed() = 0;
  // SystemParametersInfoW(SPI_GETDESKWALLPAPER / SPI_SETDESKWALLPAPER).
  virtual std::filesystem::path desktop_wallpaper() = 0;
  virtual base::Status set_desktop_wallpaper(const std::filesystem::path& p) = 0;
};

}  // namespace platform
