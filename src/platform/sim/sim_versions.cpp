/*
 * Serves version strings from an in-memory map that the constructor fills from a fixed table. The
 * reader and the writer both turn the path into the same normalised key and hold the mutex while
 * they touch the map, so a value set later replaces a seeded one for every spelling that yields
 * that key.
 */
#include "platform/sim/sim_versions.h"

#include <array>

#include "platform/sim/registry_model.h"

namespace sim {
namespace {

struct Seed {
  const char* path;
  const char* description;
  const char* product;
};

constexpr std::array<Seed, 7> kSeeds = {{
    {"Windows/explorer.exe", "Explorador de Windows", "Sistema operativo Microsoft® Windows®"},
    {"Windows/System32/notepad.exe", "Bloc de notas", "Sistema operativo Microsoft® Windows®"},
    {"Program Files (x86)/Microsoft/Edge/Application/msedge.exe", "Microsoft Edge", "Microsoft Edge"},
    {"Windows/System32/mspaint.exe", "Paint", "Paint"},
    {"Windows/System32/ApplicationFrameHost.exe", "Application Frame Host", "Sistema operativo Microsoft® Windows®"},
    {"Windows/ImmersiveControlPanel/SystemSettings.exe", "Configuración", "Sistema operativo Microsoft® Windows®"},
    {"Program Files/Google/Chrome/Application/chrome.exe", "Google Chrome", "Google Chrome"},
}};

}  // namespace

// key_of reads root_, so the root has to be set before the seeds are entered.
SimVersions::SimVersions(std::filesystem::path root) : root_(std::move(root)) {
  for (const auto& s : kSeeds) strings_[key_of(s.path)] = {{"FileDescription", s.description}, {"ProductName", s.product}};
}

// With root "/r", both "Windows/./Explorer.exe" and "/r/windows/explorer.exe" become
// "/r/windows/explorer.exe". The work is purely on the text of the path; the disk is not
// consulted, so links are not followed.
std::string SimVersions::key_of(const std::filesystem::path& exe) const {
  const auto full = exe.is_absolute() ? exe : root_ / exe;
  return ascii_lower(full.lexically_normal().generic_string());
}

std::optional<std::string> SimVersions::get(const std::filesystem::path& exe, const std::string& name) const {
  std::lock_guard l(mu_);
  auto file = strings_.find(key_of(exe));
  if (file == strings_.end()) return std::nullopt;
  auto it = file->second.find(name);
  if (it == file->second.end()) return std::nullopt;
  return it->second;
}

void SimVersions::set(const std::filesystem::path& exe, const std::string& name, std::optional<std::string> value) {
  std::lock_guard l(mu_);
  // Removing a string from an unknown file leaves an empty entry, which get reports as nullopt
  // just like a missing one.
  auto& file = strings_[key_of(exe)];
  if (value)
    file[name] = std::move(*value);
  else
    file.erase(name);
}

}  // namespace sim
