/*
 * The caller check comes before the hide, so a refused request leaves the launcher on screen;
 * open_path's status is returned unchanged.
 */
#include "spot/spot_open.h"

#include "dock/open_path.h"
#include "spot/caller_check.h"
#include "spot/spot_window.h"

namespace spot {

base::Status spot_open(shell::Shell& shell, platform::Platform& platform, std::string_view caller, const std::string& key) {
  QB_TRY_OK(only_from(caller, kSpotLabel, "spot_open"));
  hide_spot(shell);
  return dock::open_path(platform.processes(), key, {});
}

}  // namespace spot
