// The dock's first items: the file manager, one browser, the music player when installed and
// the Settings application, pinned once per settings file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/shell.h"

namespace dock {

// Where the seed looks, each folder as text; an empty folder makes its candidates root-relative.
struct SeedPlaces {
  std::string explorer;           // the file manager's executable
  std::string program_files;      // ProgramFiles
  std::string program_files_x86;  // ProgramFiles(x86)
  std::string local_app_data;     // LOCALAPPDATA
  std::string app_data;           // APPDATA
};

inline constexpr const char* kSettingsAppKey =
    "shell:AppsFolder\\windows.immersivecontrolpanel_cw5n1h2txyewy!microsoft.windows.immersivecontrolpanel";

// This process's places: its environment, with the system drive's usual folders for the
// variables that are unset or not valid text.
SeedPlaces seed_places(platform::Platform& platform);

// The seed list: the file manager, the first browser that `exists`, the music player when it
// exists, then Settings.
std::vector<std::string> seed_pins(const SeedPlaces& places, const std::function<bool(const std::string&)>& exists);

// The user's pins in their order, then each seed entry not among them (paths compared without
// regard to case).
std::vector<std::string> merge_seed(std::vector<std::string> pins, const std::vector<std::string>& seed);

// Seeds dockPinned and sets dockSeeded unless that is already set; saves the settings when it
// seeds. No event is sent.
void seed_dock_pins(shell::Shell& shell, platform::Platform& platform);

}  // namespace dock
