// The answers of the commands that only do real work in the Mac edition: fixed replies that say
// this machine is no Mac, and the refusal of everything that would act on the system.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"

namespace isla {

// The folder three levels above the executable when its extension is exactly "app", else "".
std::string app_bundle_folder(const std::optional<std::filesystem::path>& exe);

// mac_info: {mac, hasNotch, notchW, notchH, music, musicDetail, inApplications, fromDiskImage,
// bundle, macos, arch}, in that order.
base::Json mac_info_json(const std::string& bundle);
// mac_state: {awake, dark, desktopIcons, hiddenFiles, volume, muted}, all off.
base::Json mac_state_json();

// "Only available on Mac" in the UI language.
base::Error only_on_mac();

}  // namespace isla
