#include "isla/handover.h"

#include "isla/isla_state.h"
#include "isla/window.h"
#include "state/app_state.h"
#include "state/events.h"

namespace isla {

base::Status isla_convert_files(shell::Shell& shell, platform::Platform& platform, const std::vector<std::string>& paths) {
  const bool made = !shell.has_window(kIslaLabel);
  QB_TRY_OK(create_isla_window(shell, platform));
  auto st = find_isla_state(shell);
  if (!st) {
    state::emit_isla_files(shell, paths);
    return {};
  }
  const bool setting_on = state::app_state(shell).lock()->config.isla;
  const bool wait = st->with([&](IslaShared& s) {
    if (made) s.made_for_files = !setting_on;
    // Files handed again before the page started replace the earlier ones, as they would on the page.
    if (!made && !s.files_waiting) return false;
    s.files_waiting = paths;
    return true;
  });
  if (!wait) state::emit_isla_files(shell, paths);
  return {};
}

base::Json isla_info(shell::Shell& shell, std::string_view caller) {
  if (caller == kIslaLabel)
    if (auto st = find_isla_state(shell)) {
      auto files = st->with([](IslaShared& s) { return std::exchange(s.files_waiting, std::nullopt); });
      // Posted, so that the page has its answer first.
      if (files) shell.post([&shell, files = std::move(*files)] { state::emit_isla_files(shell, files); });
    }
  return isla_style_json(build_isla_style(shell));
}

}  // namespace isla
