// The operating system as the core sees it. One implementation runs here (sim/); a Windows build
// implements each area with the calls its methods name.
#pragma once

#include "platform/devices.h"
#include "platform/gdi.h"
#include "platform/media_frames.h"
#include "platform/bluetooth.h"
#include "platform/radios.h"
#include "platform/system.h"
#include "platform/system_info.h"
#include "platform/transcoding.h"
#include "platform/windows.h"
#include "platform/audio.h"
#include "platform/wlan.h"

namespace platform {

class Platform {
 public:
  virtual ~Platform() = default;
  virtual Windows& windows() = 0;
  virtual Monitors& monitors() = 0;
  virtual Input& input() = 0;
  virtual HotKeys& hot_keys() = 0;
  virtual Registry& registry() = 0;
  virtual Processes& processes() = 0;
  virtual Files& files() = 0;
  virtual Sync& sync() = 0;
  virtual Power& power() = 0;
  virtual Media& media() = 0;
  virtual Audio& audio() = 0;
  virtual ShellItems& shell_items() = 0;
  virtual Gdi& gdi() = 0;
  virtual MediaFrames& media_frames() = 0;
  virtual Transcoding& transcoding() = 0;
  virtual Libraries& libraries() = 0;
  virtual RadioApi& radio_api() = 0;
  virtual NetworkInformation& network_information() = 0;
  virtual WlanApi& wlan_api() = 0;
  virtual BluetoothApi& bluetooth_api() = 0;
  virtual SystemInfo& system_info() = 0;
};

}  // namespace platform
