/*
 * Gathers the Windows implementations of the platform interfaces into one object, which
 * make_platform builds and hands to its caller. Each accessor returns a reference to a member held
 * by value, so repeated calls reach the same object and share whatever state it keeps. Areas
 * served by the Unbuilt classes are reached in the same way, and report their failure only when
 * used.
 */
#include "platform/win32/win32_platform.h"

#include "platform/win32/unbuilt.h"
#include "platform/win32/win_audio.h"
#include "platform/win32/win_files.h"
#include "platform/win32/win_gdi.h"
#include "platform/win32/win_media_frames.h"
#include "platform/win32/win_power.h"
#include "platform/win32/win_processes.h"
#include "platform/win32/win_registry.h"
#include "platform/win32/win_shell_items.h"
#include "platform/win32/win_system_info.h"
#include "platform/win32/win_windows.h"
#include "platform/win32/win_wlan.h"

namespace win32 {
namespace {

// The references handed out point into this object, so it must outlive everything that keeps one.
class Win32Platform final : public platform::Platform {
 public:
  platform::Windows& windows() override { return windows_; }
  platform::Monitors& monitors() override { return monitors_; }
  platform::Input& input() override { return input_; }
  platform::HotKeys& hot_keys() override { return hot_keys_; }
  platform::Registry& registry() override { return registry_; }
  platform::Processes& processes() override { return processes_; }
  platform::Files& files() override { return files_; }
  platform::Sync& sync() override { return sync_; }
  platform::Power& power() override { return power_; }
  // Getting this reference succeeds; the error arrives when the operation from request_manager is
  // waited on.
  platform::Media& media() override { return media_; }
  platform::Audio& audio() override { return audio_; }
  platform::ShellItems& shell_items() override { return shell_items_; }
  platform::Gdi& gdi() override { return gdi_; }
  platform::MediaFrames& media_frames() override { return media_frames_; }
  platform::Transcoding& transcoding() override { return transcoding_; }
  platform::Libraries& libraries() override { return libraries_; }
  platform::RadioApi& radio_api() override { return radios_; }
  // Served by a different class from wlan_api, so a failure here does not mean that the wireless
  // calls fail too.
  platform::NetworkInformation& network_information() override { return network_; }
  platform::WlanApi& wlan_api() override { return wlan_; }
  platform::BluetoothApi& bluetooth_api() override { return bluetooth_; }
  platform::SystemInfo& system_info() override { return system_info_; }

 private:
  // Members are built in this order and destroyed in reverse. None is passed another, so they do
  // not depend on each other through their constructors.
  WinWindows windows_;
  WinMonitors monitors_;
  WinInput input_;
  WinHotKeys hot_keys_;
  WinRegistry registry_;
  WinProcesses processes_;
  WinFiles files_;
  WinSync sync_;
  WinPower power_;
  // Callers see only the interface type, so another implementation can take this place by changing
  // the member's type alone.
  UnbuiltMedia media_;
  WinAudio audio_;
  WinShellItems shell_items_;
  WinGdi gdi_;
  WinMediaFrames media_frames_;
  UnbuiltTranscoding transcoding_;
  WinLibraries libraries_;
  UnbuiltRadios radios_;
  UnbuiltNetworkInformation network_;
  WinWlan wlan_;
  UnbuiltBluetooth bluetooth_;
  WinSystemInfo system_info_;
};

}  // namespace

// Each call makes a separate platform with its own members, owned by the caller.
std::unique_ptr<platform::Platform> make_platform() { return std::make_unique<Win32Platform>(); }

}  // namespace win32
