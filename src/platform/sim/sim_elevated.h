// An elevated copy of this program on the same simulated computer. The sim has no second
// process for it: the copy's entry runs on the caller's thread, and what it sees of the computer
// is this view, whose shortcut saves and file security changes have administrator rights.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/platform.h"

namespace sim {

struct Core;

// The program's entry given its arguments (the program path first); answers the exit code.
using ElevatedEntry = std::function<int(const std::vector<std::string>& argv, platform::Platform& elevated)>;

class ElevatedView final : public platform::Platform {
 public:
  ElevatedView(platform::Platform& base, platform::ShellItems& shell_items, platform::Files& files)
      : base_(base), shell_items_(shell_items), files_(files) {}
  platform::Windows& windows() override { return base_.windows(); }
  platform::Monitors& monitors() override { return base_.monitors(); }
  platform::Input& input() override { return base_.input(); }
  platform::HotKeys& hot_keys() override { return base_.hot_keys(); }
  platform::Registry& registry() override { return base_.registry(); }
  platform::Processes& processes() override { return base_.processes(); }
  platform::Files& files() override { return files_; }
  platform::Sync& sync() override { return base_.sync(); }
  platform::Power& power() override { return base_.power(); }
  platform::Media& media() override { return base_.media(); }
  platform::Audio& audio() override { return base_.audio(); }
  platform::ShellItems& shell_items() override { return shell_items_; }
  platform::Gdi& gdi() override { return base_.gdi(); }
  platform::MediaFrames& media_frames() override { return base_.media_frames(); }
  platform::Transcoding& transcoding() override { return base_.transcoding(); }
  platform::Libraries& libraries() override { return base_.libraries(); }
  platform::RadioApi& radio_api() override { return base_.radio_api(); }
  platform::NetworkInformation& network_information() override { return base_.network_information(); }
  platform::WlanApi& wlan_api() override { return base_.wlan_api(); }
  platform::BluetoothApi& bluetooth_api() override { return base_.bluetooth_api(); }
  platform::SystemInfo& system_info() override { return base_.system_info(); }

 private:
  platform::Platform& base_;
  platform::ShellItems& shell_items_;
  platform::Files& files_;
};

// ShellExecuteEx "runas" of `exe`: the user declines when the fail point "elevate" is armed;
// only this program's own image starts, with its entry (none set: it cannot start). Journalled
// as "run_elevated" and "elevated_exit".
base::Result<int> run_elevated_copy(Core& core, const std::filesystem::path& own_image, const std::filesystem::path& exe,
                                    const std::string& parameters, const ElevatedEntry& entry, platform::Platform& view);

}  // namespace sim
