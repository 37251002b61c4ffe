// Device and media areas. Their sim models arrive with the features that first use them; each
// method states the Windows call it stands for.
#pragma once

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

class Power {
 public:
  virtual ~Power() = default;
  virtual std::optional<PowerStatus> get_power_status() = 0;  // nullopt when the call fails
  // SetSuspendState(false, ...) and LockWorkStation.
  virtual base::Status sleep() = 0;
  virtual base::Status lock_workstation() = 0;
};

// GlobalSystemMediaTransportControlsSessionManager.
struct MediaSession {
  std::string app_id;  // source AppUserModelID ("Spotify.exe")
  std::string title;
  std::string artist;
  std::string album;
  bool playing = false;
  double position_s = 0;
  double duration_s = 0;
  std::string thumbnail;  // image bytes, may be empty
};

class Media {
 public:
  virtual ~Media() = default;
  virtual std::optional<MediaSession> current_session() = 0;
  virtual std::vector<MediaSession> sessions() = 0;
  enum class Control { kPlayPause, kNext, kPrevious, kSeek };
  virtual base::Status control(const std::string& app_id, Control c, double seek_s = 0) = 0;
};

// Core Audio render endpoints and the default-endpoint policy.
struct AudioEndpoint {
  std::string id;
  std::string name;
  bool is_default = false;
};

class Audio {
 public:
  virtual ~Audio() = default;
  virtual std::vector<AudioEndpoint> endpoints() = 0;
  virtual base::Status set_default(const std::string& id) = 0;
  virtual base::Result<float> volume() = 0;  // 0..1 of the default endpoint
  virtual base::Status set_volume(float v) = 0;
  virtual base::Result<bool> muted() = 0;
  virtual base::Status set_muted(bool m) = 0;
};

// WLAN API.
struct WifiNetwork {
  std::string ssid;
  int signal = 0;  // 0..100
  bool secured = false;
  bool connected = false;
  bool has_profile = false;
};

class Wlan {
 public:
  virtual ~Wlan() = default;
  virtual bool has_interface() = 0;
  virtual base::Status scan() = 0;
  virtual std::vector<WifiNetwork> networks() = 0;
  virtual base::Status connect(const std::string& ssid, const std::optional<std::string>& password) = 0;
  virtual base::Status disconnect() = 0;
};

// Windows.Devices.Radios and Bluetooth.
enum class RadioKind { kWifi, kBluetooth };

struct BluetoothDevice {
  std::string id;
  std::string name;
  std::string kind;  // "headphones", "mouse", ...
  bool connected = false;
  std::optional<int> battery;
};

class Radios {
 public:
  virtual ~Radios() = default;
  virtual std::optional<bool> radio_on(RadioKind kind) = 0;  // nullopt: no such radio
  virtual base::Status set_radio(RadioKind kind, bool on) = 0;
  virtual std::vector<BluetoothDevice> bluetooth_devices() = 0;
  virtual base::Status bluetooth_connect(const std::string& id, bool connect) = 0;
};

// Display brightness (WMI through PowerShell on Windows).
class Display {
 public:
  virtual ~Display() = default;
  virtual std::optional<int> brightness() = 0;  // 0..100, nullopt when not adjustable
  virtual base::Status set_brightness(int percent) = 0;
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
};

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
  // The Applications folder (shell:AppsFolder): display name and parsing name of each entry.
  struct AppEntry {
    std::string name;
    std::string app_id;
    std::optional<std::filesystem::path> path;
  };
  virtual std::vector<AppEntry> applications() = 0;
  // File version resource: FileDescription.
  virtual std::optional<std::string> file_description(const std::filesystem::path& exe) = 0;
  // SHAppBarMessage(ABM_SETSTATE): autohide on or off.
  virtual base::Status set_taskbar_autohide(bool on) = 0;
  virtual std::optional<bool> taskbar_autohide() = 0;
  // SystemParametersInfoW(SPI_GETDESKWALLPAPER / SPI_SETDESKWALLPAPER).
  virtual std::filesystem::path desktop_wallpaper() = 0;
  virtual base::Status set_desktop_wallpaper(const std::filesystem::path& p) = 0;
};

}  // namespace platform
