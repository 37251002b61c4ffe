// What the contract suite runs against: the areas of one platform implementation, and the few
// things a test needs that the interface does not offer (what the user does, a foreign blob, a
// shortcut file made by the shell). One target is linked into each contract executable: the sim
// on Linux, the Windows side under Wine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio.h"
#include "platform/devices.h"
#include "platform/media_frames.h"
#include "platform/system.h"
#include "platform/system_info.h"
#include "platform/windows.h"
#include "platform/wlan.h"

namespace contract {

class Target {
 public:
  virtual ~Target() = default;
  virtual std::string name() const = 0;

  virtual platform::Windows& windows() = 0;
  virtual platform::Monitors& monitors() = 0;
  virtual platform::Input& input() = 0;
  virtual platform::HotKeys& hot_keys() = 0;
  virtual platform::Registry& registry() = 0;
  virtual platform::Processes& processes() = 0;
  virtual platform::Files& files() = 0;
  virtual platform::Power& power() = 0;
  virtual platform::ShellItems& shell_items() = 0;
  virtual platform::Libraries& libraries() = 0;
  virtual platform::Audio& audio() = 0;
  virtual platform::SystemInfo& system_info() = 0;
  virtual platform::WlanApi& wlan() = 0;
  virtual platform::MediaFrames& media_frames() = 0;

  // A folder of this test's own, emptied when the target goes.
  virtual std::filesystem::path scratch() = 0;
  // Why this system cannot show the behaviour a case checks; nothing when it can. `what` names
  // the case ("hot_key_fires", ...); only a target that runs on a system known to differ from
  // Windows answers, and it detects that system at run time.
  virtual std::optional<std::string> gap(const std::string& what) = 0;

  // The user clicks the middle of a top-level window, which brings it to the front.
  virtual void click(platform::Hwnd h) = 0;
  // The user presses and lets go of a chord.
  virtual void press_chord(std::uint32_t modifiers, int vk) = 0;
  // A shortcut file as the shell itself writes one.
  virtual base::Status make_shortcut(const std::filesystem::path& lnk, const platform::ShortcutInfo& info) = 0;
  // A blob sealed for `plain` under a secret that is not the current user's plain one.
  virtual base::Result<std::string> foreign_blob(const std::string& plain) = 0;
  // A media file the build made with ffmpeg (CONTRACT_MEDIA in the build's test folder), as this
  // system names it.
  virtual std::filesystem::path media_file(const std::string& name) = 0;
  // The test's child program (contract_child.cpp).
  virtual std::filesystem::path child_program() = 0;
};

std::unique_ptr<Target> make_target();

}  // namespace contract
