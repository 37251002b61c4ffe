#include "spot/spot_open.h"

#include "dock/open_path.h"
#include "spot/spot_window.h"

namespace spot {

base::Status spot_open(shell::Shell& shell, platform::Platform& platform, std::string_view caller, const std::string& key) {
  if (caller != kSpotLabel) return base::err("spot_open answers only the launcher window");
  hide_spot(shell);
  return dock::open_path(platform.processes(), key, {});
}

}  // namespace spot
