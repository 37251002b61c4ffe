/*
 * Decides which targets a page may open and passes the accepted ones on. Targets in the shell's
 * own naming schemes are held to a fixed list, while ordinary paths and web addresses pass
 * straight through. Files for a packaged application take a separate route, by application id
 * instead of a command line.
 */
#include "dock/dock_commands_open.h"

#include <algorithm>
#include <cctype>

#include "dock/open_path.h"
#include "state/lang.h"

namespace dock {
namespace {

constexpr std::string_view kAppsFolder = "shell:AppsFolder\\";
constexpr std::string_view kSettings = "ms-settings:";
// Compared whole and case-sensitively, so an entry has to be spelled exactly as the callers send
// it.
constexpr std::string_view kPlaces[] = {
    "shell:RecycleBinFolder", "shell:Downloads", "shell:Personal", "shell:My Pictures",
    "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", "ms-availablenetworks:",
};

bool starts_with_any_case(std::string_view text, std::string_view prefix) {
  // The length test comes first because std::equal would otherwise read past the end of a shorter
  // text.
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// `ms-settings:` alone passes, since all_of is true for an empty page name; `ms-settings:a?b`
// fails on the question mark.
bool is_settings_page(std::string_view target) {
  if (!target.starts_with(kSettings)) return false;
  const auto page = target.substr(kSettings.size());
  return std::all_of(page.begin(), page.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

}  // namespace

bool page_target_allowed(std::string_view target) {
  // The net is wider than the list below: `SHELL:Downloads` is caught here in any case, then
  // refused because the list holds only `shell:Downloads`.
  if (!starts_with_any_case(target, "shell:") && !starts_with_any_case(target, "ms-") && !target.starts_with("::"))
    return true;
  // The bare folder prefix, with no application id after it, is refused.
  if (target.starts_with(kAppsFolder)) return target.size() > kAppsFolder.size();
  if (std::find(std::begin(kPlaces), std::end(kPlaces), target) != std::end(kPlaces)) return true;
  return is_settings_page(target);
}

base::Status open_page_target(platform::Processes& processes, const std::string& target,
                              const std::vector<std::string>& args) {
  if (!page_target_allowed(target)) return state::text_error(kCouldNotOpen);
  return open_path(processes, target, args);
}

base::Status open_files_with_app(platform::Processes& processes, const std::string& key,
                                 const std::vector<std::string>& files) {
  static constexpr state::TextTriple kNotOpened{"The files weren't opened", "No se abrieron los archivos",
                                                "Les fichiers n'ont pas été ouverts"};
  if (!key.starts_with(kAppsFolder) || key.size() == kAppsFolder.size()) return state::text_error(kNotOpened);
  // Cuts the 17 characters of the prefix, leaving the id; the check above makes sure that it is
  // not empty.
  auto opened = processes.activate_for_files(key.substr(kAppsFolder.size()), files);
  if (!opened) return base::err(std::string(state::pick_text(kNotOpened)) + ": " + opened.error());
  return {};
}

}  // namespace dock
